// The configuration document decoder on arbitrary service replies. Whatever the bytes, decoding
// either rejects the payload with the app's error or yields a configuration in which every value
// passed its check, and that configuration survives the cache's encode/decode round trip.
#include "config/config_api.h"
#include "config/remote_config.h"

#include <cstdint>
#include <cstdlib>

using namespace wavelorn;

namespace {

// Aborting makes a failed check end the run as a crash, and unlike assert it still works when
// NDEBUG is defined.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Takes the list by value because removeDuplicates edits it in place; it returns how many entries
// it removed, so a, b, a gives 1 and counts as having duplicates.
bool hasDuplicates(QStringList list)
{
    return list.removeDuplicates() != 0;
}

// Restates the decoder's promises one by one, so a rule changed in the decoder has to change here
// as well.
void checkValid(const RemoteConfig &config)
{
    require(config.ttl >= RemoteConfig::kMinimumTtl);
    for (auto it = config.flags.cbegin(); it != config.flags.cend(); ++it)
        require(RemoteConfig::knownFlags().contains(it.key()));
    for (auto it = config.copy.cbegin(); it != config.copy.cend(); ++it)
        require(RemoteConfig::defaultCopy().contains(it.key()));
    // An absent version is fine; only one that is present has to be version text.
    require(!config.version.minimum || isVersionText(*config.version.minimum));
    require(!config.version.recommended || isVersionText(*config.version.recommended));
    for (auto it = config.theme.sizeTokens.cbegin(); it != config.theme.sizeTokens.cend(); ++it) {
        // A token without a known range fails here too, and both ends of the range are allowed
        // values.
        const auto range = ThemeOverride::sizeRange(it.key());
        require(range && it.value() >= range->first && it.value() <= range->second);
    }
    for (auto it = config.theme.colorTokens.cbegin(); it != config.theme.colorTokens.cend(); ++it)
        require(NeuTokens::colorTokenNames().contains(it.key()));
    require(!config.nav.drawer.isEmpty() && !hasDuplicates(config.nav.drawer));
    require(!config.nav.homeTabs.isEmpty() && !hasDuplicates(config.nav.homeTabs));
    QStringList ids;
    for (const BrowseSection &section : config.nav.browseSections) {
        require(BrowseSection::kinds().contains(section.kind));
        // Sections are told apart by id, not by kind, so a repeated kind passes as long as the ids
        // differ.
        require(!ids.contains(section.id()));
        ids.append(section.id());
    }
    require(!ids.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fixed time keeps runs repeatable and gives both decodes the same fetch time, so the
    // comparison below can't differ because of the clock.
    const QDateTime fetchedAt = QDateTime::fromMSecsSinceEpoch(1798761600000, Qt::UTC);
    std::optional<RemoteConfig> config;
    try {
        config = RemoteConfig::fromJson(
            ConfigApi::parsePayload(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))), fetchedAt);
    } catch (const AppError &) {
        return 0;
    } catch (...) {
        std::abort();
    }
    if (!config)
        return 0;
    checkValid(*config);
    const QJsonObject encoded = config->toJson();
    const std::optional<RemoteConfig> again = RemoteConfig::fromJson(encoded, fetchedAt);
    require(again && *again == *config);
    // Comparing the encoded form as well catches a difference that the equality operator might not
    // look at.
    require(again->toJson() == encoded);
    (void)config->summary();
    (void)config->theme.applyTo(NeuTokens{});
    return 0;
}
