/*
 * Keeps the station catalogue in SQLite and answers lists, searches, place trees and lookups from
 * it. Writing goes through writeUpstream(), which stores the upstream record and then derives the
 * published row in stations and its rows in station_tags; the reading methods use those derived
 * tables. Lists and counts filter on listed = 1, while lookups by id or address also see unlisted
 * rows. Public methods take the database lock themselves, and the writing ones wrap their work in
 * a transaction. createSchema() has to run before the other methods, since they expect the tables
 * to exist.
 */
#include "catalogue/catalogue_store.h"

#include "catalogue/effective_station.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace wavelorn::devservice {

namespace {

// The order is a contract with readStation(), which reads these columns by position 0 to 17. Extra
// columns go after the list, where they land at 18 and leave the others in place. The s. prefix
// means each statement using it must alias stations as s.
const char *kColumns = "s.stationuuid, s.name, s.url, s.url_resolved, s.favicon, s.homepage, s.country, s.countrycode, "
                       "s.city, s.region, s.iso_3166_2, s.tags, s.codec, s.bitrate, s.description, s.votes, s.clickcount, s.source";
// The id breaks ties between equal votes. Without it SQLite could return tied stations in a
// different order for each page, so that one repeats and another is skipped.
const char *kOrder = " ORDER BY s.votes DESC, s.stationuuid";

// The statement must stand on a row, after a step() that returned true, and must have selected
// kColumns first.
Station readStation(const Statement &st)
{
    Station s;
    s.stationuuid = st.text(0);
    s.name = st.text(1);
    s.url = st.text(2);
    s.url_resolved = st.text(3);
    s.favicon = st.text(4);
    s.homepage = st.text(5);
    s.country = st.text(6);
    s.countrycode = st.text(7);
    s.city = st.text(8);
    s.region = st.text(9);
    s.iso_3166_2 = st.text(10);
    s.tags = st.text(11);
    s.codec = st.text(12);
    s.bitrate = int(st.integer(13));
    s.description = st.text(14);
    s.votes = st.integer(15);
    s.clickcount = st.integer(16);
    s.source = st.text(17);
    return s;
}

// Wraps the text in % so that it matches anywhere, and escapes the LIKE wildcards and the
// backslash itself. For example 50%_a becomes %50\%\_a%, which finds that literal text; unescaped,
// the % would match any run of characters. It works only in a statement that says ESCAPE '\'.
std::string likePattern(const std::string &text)
{
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '%';
}

std::string normalAddress(const std::string &url)
{
    std::string out = lowerText(url);
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

// Only a reference is kept, so the database has to outlive the store.
CatalogueStore::CatalogueStore(Database &db) : m_db(db) {}

void CatalogueStore::createSchema()
{
    auto lock = m_db.lock();
    // A catalogue from before overrides existed is rebuilt from the seed.
    bool current = true;
    {
        // The inner block ends both statements before the tables are dropped, because SQLite
        // refuses to drop a table while a statement is still reading.
        auto columns = m_db.prepare("SELECT COUNT(*) FROM pragma_table_info('stations')");
        auto listed = m_db.prepare("SELECT COUNT(*) FROM pragma_table_info('stations') WHERE name = 'listed'");
        // Only a table that exists and lacks the listed column is outdated. A new database reports
        // 0 columns, which counts as current, so nothing is dropped and the tables are simply
        // created below.
        current = !(columns.step() && columns.integer(0) > 0 && listed.step() && listed.integer(0) == 0);
    }
    // Removing the seed key along with the rows makes seedKey() return an empty string, as it does
    // for a catalogue that was never filled. The overrides and health results are left alone.
    if (!current)
        m_db.exec("DROP TABLE stations; DROP TABLE IF EXISTS station_tags; DELETE FROM meta WHERE key = 'seed';");
    // Each statement says IF NOT EXISTS, so running this on a current database changes nothing.
    // country_key and city_key hold lowercased copies for comparing, and merged_into is an empty
    // string, not NULL, for a station that is not merged.
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS countries(code TEXT PRIMARY KEY, name TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS subdivisions(code TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS stations(
            stationuuid TEXT PRIMARY KEY, name TEXT NOT NULL, url TEXT NOT NULL, url_resolved TEXT NOT NULL,
            favicon TEXT NOT NULL, homepage TEXT NOT NULL, country TEXT NOT NULL, country_key TEXT NOT NULL,
            countrycode TEXT NOT NULL, city TEXT NOT NULL, city_key TEXT NOT NULL, region TEXT NOT NULL,
            iso_3166_2 TEXT NOT NULL, tags TEXT NOT NULL, codec TEXT NOT NULL, bitrate INTEGER NOT NULL,
            description TEXT NOT NULL, votes INTEGER NOT NULL, clickcount INTEGER NOT NULL, search_text TEXT NOT NULL,
            source TEXT NOT NULL, listed INTEGER NOT NULL, merged_into TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS stations_listed ON stations(listed, votes DESC, stationuuid);
        CREATE TABLE IF NOT EXISTS station_raw(stationuuid TEXT PRIMARY KEY, record TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS station_overrides(stationuuid TEXT PRIMARY KEY, record TEXT NOT NULL,
            updated_at INTEGER NOT NULL, updated_by TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS station_health(stationuuid TEXT PRIMARY KEY, status TEXT NOT NULL,
            http_status INTEGER NOT NULL, detail TEXT NOT NULL, icy_name TEXT NOT NULL, checked_at INTEGER NOT NULL,
            last_ok_at INTEGER, fail_count INTEGER NOT NULL);
        CREATE INDEX IF NOT EXISTS stations_place ON stations(countrycode, iso_3166_2, city_key);
        CREATE INDEX IF NOT EXISTS stations_votes ON stations(votes DESC, stationuuid);
        CREATE INDEX IF NOT EXISTS stations_country_key ON stations(country_key);
        CREATE TABLE IF NOT EXISTS station_tags(tag TEXT NOT NULL, stationuuid TEXT NOT NULL,
            PRIMARY KEY(tag, stationuuid));
        CREATE INDEX IF NOT EXISTS station_tags_station ON station_tags(stationuuid);
    )");
}

// Gives an empty string when no seed has been stored.
std::string CatalogueStore::seedKey()
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT value FROM meta WHERE key = 'seed'");
    return st.step() ? st.text(0) : std::string();
}

void CatalogueStore::replaceAll(const CatalogueData &data, const std::string &seedKey)
{
    auto lock = m_db.lock();
    // IMMEDIATE takes SQLite's write lock at the start, so a competing writer is met here and not
    // halfway through the replacement.
    m_db.exec("BEGIN IMMEDIATE");
    try {
        // Stations added by administrators are not upstream's to replace.
        m_db.exec("DELETE FROM station_tags WHERE stationuuid IN (SELECT stationuuid FROM stations WHERE source = 'radio-browser');"
                  "DELETE FROM station_raw WHERE stationuuid IN (SELECT stationuuid FROM stations WHERE source = 'radio-browser');"
                  "DELETE FROM stations WHERE source = 'radio-browser'; DELETE FROM subdivisions; DELETE FROM countries;");
        // The statement is prepared once and reset after each row, since SQLite does not accept
        // new bindings on a statement that has been stepped and not reset.
        auto country = m_db.prepare("INSERT INTO countries(code, name) VALUES(?1, ?2)");
        for (const Country &c : data.countries) {
            country.bind(1, c.code).bind(2, c.name).run();
            country.reset();
        }
        auto sub = m_db.prepare("INSERT INTO subdivisions(code, name, type) VALUES(?1, ?2, ?3)");
        for (const Subdivision &s : data.subdivisions) {
            sub.bind(1, s.code).bind(2, s.name).bind(3, s.type).run();
            sub.reset();
        }
        // Overrides and health results were not deleted above, so writeUpstream() applies them
        // again to the new records. The old published rows are gone, so the votes and clicks of
        // replaced stations start from the values in the data.
        for (const Station &s : data.stations)
            writeUpstream(m_db, s);
        // The key is written in the same transaction as the stations, so a failed replacement
        // leaves the previous key with the previous data.
        m_db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('seed', ?1)").bind(1, seedKey).run();
        m_db.exec("COMMIT");
    } catch (...) {
        // Undoes the partial work and passes the error on, so that the caller learns of it and no
        // transaction stays open on the connection.
        m_db.exec("ROLLBACK");
        throw;
    }
}

void CatalogueStore::upsert(const Station &station)
{
    auto lock = m_db.lock();
    // One station touches station_raw, stations and station_tags, and the transaction keeps the
    // three in step if one of the writes fails.
    m_db.exec("BEGIN IMMEDIATE");
    try {
        writeUpstream(m_db, station);
        m_db.exec("COMMIT");
    } catch (...) {
        m_db.exec("ROLLBACK");
        throw;
    }
}

std::vector<NamedCount> CatalogueStore::countries()
{
    auto lock = m_db.lock();
    // The LEFT JOIN keeps stations whose code is empty or not in countries; they are grouped under
    // the country text they carry themselves. Two such stations without a code but with different
    // country texts therefore give two entries.
    auto st = m_db.prepare("SELECT COALESCE(c.name, s.country), s.countrycode, COUNT(*) FROM stations s "
                           "LEFT JOIN countries c ON c.code = s.countrycode AND s.countrycode != '' "
                           "WHERE s.listed = 1 GROUP BY s.countrycode, COALESCE(c.name, s.country) ORDER BY 1");
    std::vector<NamedCount> out;
    while (st.step())
        out.push_back(NamedCount{st.text(0), st.text(1), st.integer(2)});
    return out;
}

std::vector<NamedCount> CatalogueStore::tags()
{
    auto lock = m_db.lock();
    // The join is there only to leave out unlisted stations. A tag carried by unlisted stations
    // alone does not appear, and there are no entries with a count of 0.
    auto st = m_db.prepare("SELECT t.tag, COUNT(*) FROM station_tags t JOIN stations s ON s.stationuuid = t.stationuuid "
                           "WHERE s.listed = 1 GROUP BY t.tag ORDER BY t.tag");
    std::vector<NamedCount> out;
    while (st.step())
        out.push_back(NamedCount{st.text(0), {}, st.integer(1)});
    return out;
}

// Builds the common list statement. join and condition become statement text, so they must be
// fixed text from this class, with values passed through args. The condition must number its
// placeholders from ?1 in the order of args.
std::vector<Station> CatalogueStore::query(const std::string &join, const std::string &condition,
                                           const std::vector<std::string> &args, int limit, int offset)
{
    auto lock = m_db.lock();
    const int n = int(args.size());
    const std::string where = " WHERE s.listed = 1" + (condition.empty() ? std::string() : " AND " + condition);
    // Limit and offset take the two numbers after the arguments: with two arguments they are ?3
    // and ?4.
    auto st = m_db.prepare(std::string("SELECT ") + kColumns + " FROM stations s " + join + where + kOrder + " LIMIT ?"
                           + std::to_string(n + 1) + " OFFSET ?" + std::to_string(n + 2));
    for (int i = 0; i < n; ++i)
        st.bind(i + 1, args[std::size_t(i)]);
    st.bind(n + 1, limit).bind(n + 2, offset);
    std::vector<Station> out;
    while (st.step())
        out.push_back(readStation(st));
    return out;
}

std::vector<Station> CatalogueStore::topVoted(int count)
{
    return query({}, {}, {}, count, 0);
}

// A text of two bytes is taken as a country code, anything else as a name. "de" is compared as DE
// with countrycode, while "Germany" is compared as germany with country_key.
std::vector<Station> CatalogueStore::byCountry(const std::string &country, int limit, int offset)
{
    const std::string key = lowerText(country);
    if (key.size() == 2)
        return query({}, "s.countrycode = upper(?1)", {key}, limit, offset);
    return query({}, "s.country_key = ?1", {key}, limit, offset);
}

// The primary key on tag and station lets the join yield a station at most once, so no DISTINCT is
// needed and pages keep their size.
std::vector<Station> CatalogueStore::byTag(const std::string &tag, int limit, int offset)
{
    return query("JOIN station_tags t ON t.stationuuid = s.stationuuid", "t.tag = ?1", {lowerText(tag)}, limit, offset);
}

// Narrows from country to region to city, where "-" asks for the stations that have no region or
// no city. The country code is compared as given, without a change of case.
std::vector<Station> CatalogueStore::byPlace(const PlaceFilter &place, int limit, int offset)
{
    std::string where = "s.countrycode = ?1";
    std::vector<std::string> args{place.countrycode};
    if (place.hasRegion) {
        // The value is pushed before its placeholder is written, so args.size() is already its
        // number. A city is ?3 after a region, but ?2 when only the city is given.
        args.push_back(place.region == "-" ? std::string() : place.region);
        where += " AND s.iso_3166_2 = ?" + std::to_string(args.size());
    }
    if (place.hasCity) {
        args.push_back(place.city == "-" ? std::string() : lowerText(place.city));
        where += " AND s.city_key = ?" + std::to_string(args.size());
    }
    return query({}, where, args, limit, offset);
}

// The needle is lowercased because search_text is stored in lowercase. An empty text lists the
// whole listed catalogue by votes.
std::vector<Station> CatalogueStore::search(const std::string &text, int limit, int offset)
{
    const std::string needle = lowerText(text);
    if (needle.empty())
        return query({}, {}, {}, limit, offset);
    return query({}, "s.search_text LIKE ?1 ESCAPE '\\'", {likePattern(needle)}, limit, offset);
}

std::optional<std::vector<Station>> CatalogueStore::similar(const std::string &stationuuid, int limit, int offset)
{
    // station() takes the lock itself, so it runs before the lock below. It also follows merges,
    // which is why the statement uses origin->stationuuid and not the id passed in.
    const auto origin = station(stationuuid);
    if (!origin)
        return std::nullopt;
    auto lock = m_db.lock();
    // Each joined row is one shared tag, so COUNT(*) after grouping is the number of tags in
    // common. A station sharing 3 tags comes before one sharing 2, whatever their votes; on a tie
    // the country comparison, 1 or 0, puts stations of the same country first. The count sits at
    // position 18, which readStation() does not read.
    auto st = m_db.prepare(std::string("SELECT ") + kColumns
                           + ", COUNT(*) AS shared FROM station_tags t JOIN stations s ON s.stationuuid = t.stationuuid "
                             "WHERE t.tag IN (SELECT tag FROM station_tags WHERE stationuuid = ?1) "
                             "AND s.stationuuid != ?1 AND s.listed = 1 GROUP BY s.stationuuid "
                             "ORDER BY shared DESC, (s.countrycode = ?2) DESC, s.votes DESC, s.stationuuid "
                             "LIMIT ?3 OFFSET ?4");
    st.bind(1, origin->stationuuid).bind(2, origin->countrycode).bind(3, limit).bind(4, offset);
    std::vector<Station> out;
    while (st.step())
        out.push_back(readStation(st));
    return out;
}

std::vector<Station> CatalogueStore::similarTo(const std::vector<std::string> &tags, const std::string &countrycode,
                                               const std::string &except, int limit, int offset)
{
    // The tags are matched exactly and are not lowercased here, so they must come in the form
    // station_tags stores. A tag given twice still counts once, because IN tests stored rows, and
    // an empty list finds nothing.
    QJsonArray wanted;
    for (const std::string &tag : tags)
        wanted.append(QString::fromStdString(tag));
    auto lock = m_db.lock();
    // The tags go in as one bound JSON list: no statement text is built from them.
    auto st = m_db.prepare(std::string("SELECT ") + kColumns
                           + ", COUNT(*) AS shared FROM station_tags t JOIN stations s ON s.stationuuid = t.stationuuid "
                             "WHERE t.tag IN (SELECT value FROM json_each(?1)) "
                             "AND s.stationuuid != ?5 AND s.listed = 1 GROUP BY s.stationuuid "
                             "ORDER BY shared DESC, (s.countrycode = ?2) DESC, s.votes DESC, s.stationuuid "
                             "LIMIT ?3 OFFSET ?4");
    st.bind(1, QJsonDocument(wanted).toJson(QJsonDocument::Compact).toStdString()).bind(2, countrycode);
    st.bind(3, limit).bind(4, offset).bind(5, except);
    std::vector<Station> out;
    while (st.step())
        out.push_back(readStation(st));
    return out;
}

std::optional<Station> CatalogueStore::station(const std::string &stationuuid)
{
    auto lock = m_db.lock();
    // A merged station answers as its canonical; the chain is short and free of cycles, but a
    // bound keeps a damaged database from looping.
    std::string id = stationuuid;
    // With A merged into B and B into C, asking for A reads three rows and returns C. At most 8
    // rows are read; if the eighth still points onwards, the station counts as unknown.
    for (int hop = 0; hop < 8; ++hop) {
        auto st = m_db.prepare(std::string("SELECT ") + kColumns + ", s.merged_into FROM stations s WHERE s.stationuuid = ?1");
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        // Position 18 is merged_into, right after the 18 columns of kColumns. An empty value or a
        // row pointing to itself ends the chain.
        const std::string next = st.text(18);
        if (next.empty() || next == id)
            return readStation(st);
        id = next;
    }
    return std::nullopt;
}

// A click on a merged station is counted on its canonical, since station() resolves the id first.
// The station is read again afterwards so that the result carries the raised count.
std::optional<Station> CatalogueStore::registerClick(const std::string &stationuuid)
{
    const auto target = station(stationuuid);
    if (!target)
        return std::nullopt;
    {
        auto lock = m_db.lock();
        m_db.prepare("UPDATE stations SET clickcount = clickcount + 1 WHERE stationuuid = ?1").bind(1, target->stationuuid).run();
    }
    return station(target->stationuuid);
}

std::optional<Station> CatalogueStore::findByAddress(const std::string &url)
{
    // An empty key must stop here, as it would match stations that have an empty homepage.
    const std::string key = normalAddress(url);
    if (key.empty())
        return std::nullopt;
    auto lock = m_db.lock();
    // Several stations can share a homepage; the order then picks the one with the most votes.
    // Hidden and merged stations can match too, as there is no condition on listed.
    auto st = m_db.prepare(std::string("SELECT ") + kColumns
                           + " FROM stations s WHERE rtrim(lower(s.homepage), '/') = ?1 OR rtrim(lower(s.url), '/') = ?1 "
                             "OR rtrim(lower(s.url_resolved), '/') = ?1"
                           + kOrder + " LIMIT 1");
    st.bind(1, key);
    if (!st.step())
        return std::nullopt;
    return readStation(st);
}

// Compares the text as it is: unlike in findByAddress(), a different case or a trailing slash
// makes a different address.
bool CatalogueStore::hasStreamAddress(const std::string &url)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT 1 FROM stations WHERE url = ?1 OR url_resolved = ?1 LIMIT 1");
    st.bind(1, url);
    return st.step();
}

std::optional<PlaceNode> CatalogueStore::place(const std::string &countrycode, const std::optional<std::string> &region)
{
    auto lock = m_db.lock();
    PlaceNode node;
    node.countrycode = countrycode;
    if (!region) {
        // An aggregate without GROUP BY gives one row even when nothing matches, so the result of
        // step() needs no check and a count of 0 marks an unknown place. The name falls back to
        // the stations' own text when countries lacks the code.
        auto total = m_db.prepare("SELECT COUNT(*), COALESCE((SELECT name FROM countries WHERE code = ?1), "
                                  "MAX(country)) FROM stations WHERE listed = 1 AND countrycode = ?1");
        total.bind(1, countrycode);
        total.step();
        node.stationcount = total.integer(0);
        if (node.stationcount == 0)
            return std::nullopt;
        node.name = total.text(1);
        // A subdivision code is unique, so the LEFT JOIN cannot multiply stations and the counts
        // stay true. A region missing from subdivisions is named after its stations' region text.
        auto children = m_db.prepare(
            "SELECT s.iso_3166_2, COALESCE(d.name, MAX(s.region)), COALESCE(d.type, ''), COUNT(*) FROM stations s "
            "LEFT JOIN subdivisions d ON d.code = s.iso_3166_2 WHERE s.listed = 1 AND s.countrycode = ?1 AND s.iso_3166_2 != '' "
            "GROUP BY s.iso_3166_2 ORDER BY 2");
        children.bind(1, countrycode);
        while (children.step())
            node.children.push_back(PlaceChild{children.text(0), {}, children.text(1), children.text(2), children.integer(3)});
        // Stations without a region code are the remainder: with 10 listed stations and regions of
        // 6 and 3, other is 1.
        auto other = m_db.prepare("SELECT COUNT(*) FROM stations WHERE listed = 1 AND countrycode = ?1 AND iso_3166_2 = ''");
        other.bind(1, countrycode);
        other.step();
        node.other = other.integer(0);
        return node;
    }

    // Stations without a region are stored with an empty code, while callers write "-" for them.
    // The node keeps the caller's form in node.code.
    const std::string code = *region == "-" ? std::string() : *region;
    auto total = m_db.prepare("SELECT COUNT(*), COALESCE((SELECT name FROM subdivisions WHERE code = ?2), MAX(region)) "
                              "FROM stations WHERE listed = 1 AND countrycode = ?1 AND iso_3166_2 = ?2");
    total.bind(1, countrycode).bind(2, code);
    total.step();
    node.stationcount = total.integer(0);
    if (node.stationcount == 0)
        return std::nullopt;
    node.code = *region;
    node.name = code.empty() ? std::string("Other places") : total.text(1);
    // Grouping by the lowercased key joins Berlin and BERLIN into one entry, and MIN(city) picks
    // one of the spellings for display. Stations without a city are left to the count below.
    auto children = m_db.prepare("SELECT city_key, MIN(city), COUNT(*) FROM stations WHERE listed = 1 AND countrycode = ?1 "
                                 "AND iso_3166_2 = ?2 AND city_key != '' GROUP BY city_key ORDER BY 2");
    children.bind(1, countrycode).bind(2, code);
    while (children.step())
        node.children.push_back(PlaceChild{{}, children.text(0), children.text(1), {}, children.integer(2)});
    auto other = m_db.prepare("SELECT COUNT(*) FROM stations WHERE listed = 1 AND countrycode = ?1 AND iso_3166_2 = ?2 AND city_key = ''");
    other.bind(1, countrycode).bind(2, code);
    other.step();
    node.other = other.integer(0);
    return node;
}

} // namespace wavelorn::devservice
