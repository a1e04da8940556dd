#pragma once

#include "core/database.h"
#include "core/service_clock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// What the nightly resolver and the administrators change on a candidate.
struct CandidateChange
{
    std::optional<std::string> status;
    std::optional<std::string> streamUrl;
    std::optional<std::string> websiteOverride; // "" clears it
    std::optional<std::string> notes;
    std::optional<std::string> stationuuid;
    std::optional<std::string> codec;
    std::optional<int> bitrate;
    std::optional<std::string> icyName;
    std::optional<std::string> resolver;
    bool countAttempt = false;
};

// Station candidates (US stations known from Wikidata with an FCC facility id) with their state,
// history and stats, in SQLite.
class CandidateStore
{
public:
    static const std::vector<std::string> &statuses();

    CandidateStore(Database &db, const ServiceClock &clock) : m_db(db), m_clock(clock) {}

    void createSchema();
    // Loads us_candidates.tsv into an empty table; afterwards keeps the streams on Icecast
    // pointing at this run's Icecast. Needs the catalogue seeded.
    void seed(const std::string &icecastUrl);

    // status "all" or one of statuses(); q matches call sign, name, city, state, website or stream.
    QJsonArray list(const std::string &status, const std::string &q, int limit, int offset);
    QJsonArray stats();
    QJsonArray log(std::int64_t fid);
    std::optional<QJsonObject> find(std::int64_t fid);
    // Applies the change and writes one history entry (event, actor, detail).
    void update(std::int64_t fid, const CandidateChange &change, const std::string &event, const std::string &actor,
                const std::string &detail);
    void note(std::int64_t fid, const std::string &event, const std::string &actor, const std::string &detail);

    // For the overview: counts per status and the resolver's last day.
    QJsonObject summary();

private:
    void addLog(std::int64_t fid, std::int64_t at, const std::string &event, const std::string &actor,
                const std::string &detail);

    Database &m_db;
    const ServiceClock &m_clock;
};

// The catalogue id a candidate gets when it is added.
std::string candidateStationId(std::int64_t fid);

} // namespace wavelorn::devservice
