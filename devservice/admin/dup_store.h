#pragma once

#include "admin/station_curation.h"
#include "core/database.h"
#include "core/service_clock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// Groups of catalogue stations that look like one station, and the administrators' decisions on
// them. Confirming a group merges its members into the canonical through their overrides;
// undoing takes those merges back.
class DupStore
{
public:
    DupStore(Database &db, const ServiceClock &clock, StationCuration &curation)
        : m_db(db), m_clock(clock), m_curation(curation)
    {
    }

    void createSchema();
    // Finds the groups in the upstream records: one stream under one name ("exact_url"), one
    // stream under several names ("exact_url_named"), near-identical names on different streams
    // in one country ("near_name"). Groups found before keep their state.
    void detect();

    // status "all" or one; cls empty for every class.
    QJsonArray list(const std::string &cls, const std::string &status, const std::string &q, int limit, int offset);
    QJsonArray stats();
    QJsonArray members(std::int64_t id);
    QJsonObject confirm(std::int64_t id, const std::optional<std::string> &canonical, const std::vector<std::string> &exclude,
                        const std::string &by);
    QJsonObject reject(std::int64_t id, const std::string &notes);
    QJsonObject undo(std::int64_t id, const std::string &by);

    static bool isClass(const std::string &cls);

private:
    struct Group
    {
        std::int64_t id = 0;
        std::string cls;
        std::string canonical;
        std::string status;
        std::vector<std::string> members;
        std::vector<std::string> merged;
    };
    Group require(std::int64_t id);
    QJsonObject groupJson(std::int64_t id);

    Database &m_db;
    const ServiceClock &m_clock;
    StationCuration &m_curation;
};

} // namespace wavelorn::devservice
