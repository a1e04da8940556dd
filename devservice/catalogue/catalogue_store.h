#pragma once

#include "catalogue/station.h"
#include "core/database.h"

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// The station catalogue in SQLite. Lists are ordered by votes (then id) so pages are stable.
class CatalogueStore
{
public:
    explicit CatalogueStore(Database &db);

    void createSchema();
    std::string seedKey();
    // Replaces the whole catalogue (not the users) in one transaction.
    void replaceAll(const CatalogueData &data, const std::string &seedKey);
    // Inserts or updates one station; its votes and clicks survive an update.
    void upsert(const Station &station);

    std::vector<NamedCount> countries();
    std::vector<NamedCount> tags();
    std::vector<Station> topVoted(int count);
    // By ISO code (two letters) or by the country's name.
    std::vector<Station> byCountry(const std::string &country, int limit, int offset);
    std::vector<Station> byTag(const std::string &tag, int limit, int offset);
    std::vector<Station> byPlace(const PlaceFilter &place, int limit, int offset);
    std::vector<Station> search(const std::string &query, int limit, int offset);
    // nullopt when the station is unknown.
    std::optional<std::vector<Station>> similar(const std::string &stationuuid, int limit, int offset);
    // Stations sharing these tags (most shared first, then the country), without the given one.
    std::vector<Station> similarTo(const std::vector<std::string> &tags, const std::string &countrycode,
                                   const std::string &except, int limit, int offset);
    // Listed or not; a merged station gives its canonical.
    std::optional<Station> station(const std::string &stationuuid);
    Database &database() { return m_db; }
    std::optional<Station> registerClick(const std::string &stationuuid);
    // A station whose homepage or stream address is the given URL.
    std::optional<Station> findByAddress(const std::string &url);
    // Whether a station streams from exactly this address (its url or url_resolved).
    bool hasStreamAddress(const std::string &url);
    // A country node (no region), a region node, or the "-" node of stations without region.
    std::optional<PlaceNode> place(const std::string &countrycode, const std::optional<std::string> &region);

private:
    // Listed stations only: hidden and merged ones stay out of every list.
    std::vector<Station> query(const std::string &join, const std::string &condition, const std::vector<std::string> &args,
                               int limit, int offset);

    Database &m_db;
};

} // namespace wavelorn::devservice
