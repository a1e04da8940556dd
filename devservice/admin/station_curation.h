#pragma once

#include "admin/stream_probe.h"
#include "core/database.h"
#include "core/service_clock.h"

#include <QJsonObject>

#include <optional>
#include <string>

namespace wavelorn::devservice {

// Administrators' changes to catalogue stations: overrides, merges and probe results, each of
// which the public catalogue shows at once.
class StationCuration
{
public:
    StationCuration(Database &db, const ServiceClock &clock) : m_db(db), m_clock(clock) {}

    void createSchema();
    // Throws ApiError(404) for a station the catalogue does not hold.
    void requireStation(const std::string &stationuuid);
    // A station may merge into another existing one, never into itself or into a chain that leads
    // back to it. With forMerge (the duplicate queue) a hidden target is refused too. Throws
    // ApiError(400/404/409) with the reason.
    void checkMergeTarget(const std::string &stationuuid, const std::string &target, bool forMerge);

    // Saves a checked override (see overrideRecord); an empty one clears it.
    void saveOverride(const std::string &stationuuid, const QJsonObject &record, const std::string &by);
    void clearOverride(const std::string &stationuuid);
    // Sets or clears only merged_into, keeping the rest of the override.
    void setMergedInto(const std::string &stationuuid, const std::string &target, const std::string &by);
    std::optional<QJsonObject> overrideRecord(const std::string &stationuuid);
    void recordHealth(const std::string &stationuuid, const ProbeResult &probe);

    // The station editor's view: raw, effective, override, health, my_station, merged_duplicates.
    QJsonObject inspector(const std::string &stationuuid);
    // What listeners get, with "listed", "hidden", "merged_into", "tags_arr" and "source".
    std::optional<QJsonObject> effective(const std::string &stationuuid);

private:
    void writeOverride(const std::string &stationuuid, const QJsonObject &record, const std::string &by);

    Database &m_db;
    const ServiceClock &m_clock;
};

} // namespace wavelorn::devservice
