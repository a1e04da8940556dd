// Zone-group state payloads as a device on the network might send them: processing ends in a
// logged skip at worst and leaves a consistent picture; normalising is stable; the same payload
// twice is a duplicate.
#include "koru.h"
#include "zone_group_state.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("koru.debug=false\nkoru.warning=false"));
        return true;
    }();
    (void)quiet;

    const QString payload = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ZoneGroupState &state = ZoneGroupState::forHousehold(QStringLiteral("fuzz"));
    state.processPayload(payload, QStringLiteral("10.0.0.1"));

    for (const ZoneGroup &group : state.groups()) {
        if (!group.coordinator() || !group.contains(group.coordinator()))
            std::abort();
        for (Koru *member : group) {
            if (!state.allZones().contains(member))
                std::abort();
        }
    }
    for (Koru *zone : state.visibleZones()) {
        if (!state.allZones().contains(zone))
            std::abort();
    }

    const int updates = state.updateCount();
    state.processPayload(payload, QStringLiteral("10.0.0.2"));
    if (state.updateCount() != updates)
        std::abort();

    if (const auto normalized = ZoneGroupState::normalizePayload(payload)) {
        const auto again = ZoneGroupState::normalizePayload(*normalized);
        if (!again || *again != *normalized)
            std::abort();
    }
    return 0;
}
