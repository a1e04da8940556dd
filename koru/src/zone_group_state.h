#pragma once

#include "zone_group.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace koru {

class Koru;
struct XmlElement;

// What a household's speakers report about their grouping, kept in one place for the whole
// process (one state per household id). poll() asks a speaker at most once per 5 s; the payload
// is normalised first, so the same grouping sent in another order changes nothing.
class ZoneGroupState
{
public:
    static ZoneGroupState &forHousehold(const QString &householdId);

    static constexpr qint64 cacheMs = 5000;

    // Fetches and processes the speaker's zone-group state unless the last one is still fresh.
    // Throws what the speaker's zoneGroupTopology service throws.
    QCoro::Task<> poll(Koru &speaker);
    // Takes one payload (the text of the "ZoneGroupState" argument) from the speaker at sourceIp.
    // A payload that is not well-formed XML is logged and leaves the groups as they were.
    void processPayload(const QString &payload, const QString &sourceIp);
    // Forgets the groups and the cached payload, so the next poll asks again.
    void clearZoneGroups();

    // Every speaker in the last payload, satellites included, in payload order.
    const QList<Koru *> &allZones() const { return m_allZones; }
    // The speakers of allZones() not marked Invisible.
    const QList<Koru *> &visibleZones() const { return m_visibleZones; }
    const QList<ZoneGroup> &groups() const { return m_groups; }

    qint64 cacheExpiryMs() const { return m_cacheExpiryMs; }
    const QString &lastPayload() const { return m_lastPayload; }
    int processedCount() const { return m_processedCount; }
    int updateCount() const { return m_updateCount; }

    // The payload with the element children of every element sorted by their Coordinator (or
    // else UUID) attribute and text dropped, written without indentation; nothing when it is not
    // well-formed XML.
    static std::optional<QString> normalizePayload(const QString &payload);

    ZoneGroupState(const ZoneGroupState &) = delete;
    ZoneGroupState &operator=(const ZoneGroupState &) = delete;

private:
    ZoneGroupState() = default;
    friend struct ZoneGroupStateRegistry;

    void updateKoruInstances(const XmlElement &root);
    Koru *parseZoneGroupMember(const XmlElement &member);

    QList<Koru *> m_allZones;
    QList<Koru *> m_visibleZones;
    QList<ZoneGroup> m_groups;
    qint64 m_cacheExpiryMs = -1200 * 1000; // long expired
    QString m_lastPayload;
    int m_processedCount = 0;
    int m_updateCount = 0;
};

} // namespace koru
