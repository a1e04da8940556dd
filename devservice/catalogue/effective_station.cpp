/*
 * Derives the published form of a station from its stored upstream record, the administrators'
 * override and the latest health status. writeUpstream() saves the record and calls
 * refreshStation(), which merges the three and rewrites the row in stations and the tags in
 * station_tags. Votes and clicks are the exception: they live on the published row and are read
 * back from there. These functions neither lock the database nor open a transaction, so a caller
 * that needs their writes to succeed or fail together must do both.
 */
#include "catalogue/effective_station.h"

#include "catalogue/station_override.h"
#include "catalogue/station_record.h"

#include <QJsonDocument>

namespace wavelorn::devservice {

namespace {

std::string compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Text that is not valid JSON, or is not an object, gives an empty object and no error.
QJsonObject parsed(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// CatalogueStore::search() looks for a lowercased needle in this text, so it must be lowercase
// too. The spaces keep the end of one field from running into the next.
std::string searchText(const Station &s)
{
    return lowerText(s.name + ' ' + s.tags + ' ' + s.city + ' ' + s.region + ' ' + s.country);
}

void writePublished(Database &db, const Station &s, bool listed, const std::string &mergedInto)
{
    // On an update votes and clickcount are left out of the SET list on purpose, so ?18 and ?19
    // count only for a new row. Setting them there would let a refresh overwrite what has been
    // counted since.
    auto st = db.prepare(
        "INSERT INTO stations(stationuuid, name, url, url_resolved, favicon, homepage, country, country_key, countrycode, "
        "city, city_key, region, iso_3166_2, tags, codec, bitrate, description, votes, clickcount, search_text, source, "
        "listed, merged_into) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23) "
        "ON CONFLICT(stationuuid) DO UPDATE SET name = ?2, url = ?3, url_resolved = ?4, favicon = ?5, homepage = ?6, "
        "country = ?7, country_key = ?8, countrycode = ?9, city = ?10, city_key = ?11, region = ?12, iso_3166_2 = ?13, "
        "tags = ?14, codec = ?15, bitrate = ?16, description = ?17, search_text = ?20, source = ?21, listed = ?22, "
        "merged_into = ?23");
    st.bind(1, s.stationuuid).bind(2, s.name).bind(3, s.url).bind(4, s.url_resolved).bind(5, s.favicon);
    st.bind(6, s.homepage).bind(7, s.country).bind(8, lowerText(s.country)).bind(9, s.countrycode);
    st.bind(10, s.city).bind(11, lowerText(s.city)).bind(12, s.region).bind(13, s.iso_3166_2).bind(14, s.tags);
    st.bind(15, s.codec).bind(16, s.bitrate).bind(17, s.description).bind(18, s.votes).bind(19, s.clickcount);
    st.bind(20, searchText(s)).bind(21, s.source).bind(22, listed ? 1 : 0).bind(23, mergedInto);
    st.run();
    // The old tags go first, or a tag that the station has lost would keep it in that tag's list.
    db.prepare("DELETE FROM station_tags WHERE stationuuid = ?1").bind(1, s.stationuuid).run();
    // OR IGNORE lets a tag that is repeated in the station's list pass without breaking the
    // primary key.
    auto tag = db.prepare("INSERT OR IGNORE INTO station_tags(tag, stationuuid) VALUES(?1, ?2)");
    for (const std::string &t : splitTags(s.tags)) {
        tag.bind(1, t).bind(2, s.stationuuid).run();
        tag.reset();
    }
}

} // namespace

// The record must be stored before the refresh, which reads it back from station_raw.
void writeUpstream(Database &db, const Station &station)
{
    auto st = db.prepare("INSERT INTO station_raw(stationuuid, record) VALUES(?1, ?2) "
                         "ON CONFLICT(stationuuid) DO UPDATE SET record = ?2");
    st.bind(1, station.stationuuid).bind(2, compact(rawRecordOf(station))).run();
    refreshStation(db, station.stationuuid);
}

// Has to run after a change to a station's record, override or health, as the published row does
// not follow by itself. Without an upstream record it does nothing, and repeating it with
// unchanged inputs gives the same row.
void refreshStation(Database &db, const std::string &stationuuid)
{
    const auto raw = upstreamRecord(db, stationuuid);
    if (!raw)
        return;
    // A station without an override goes the same way with an empty one.
    const QJsonObject record = overrideOf(db, stationuuid).value_or(QJsonObject());
    const QJsonObject effective = applyOverride(*raw, record);
    const std::string health = healthStatus(db, stationuuid);
    const std::string mergedInto = effective.value(QLatin1String("merged_into")).toString().toStdString();
    // A station is listed only if it is not hidden, not merged and not known to fail. One that has
    // not been checked has an empty status and is listed; a status other than "ok" takes it off
    // the lists but keeps its row.
    const bool listed = !effective.value(QLatin1String("hidden")).toBool() && mergedInto.empty()
        && (health.empty() || health == "ok");
    writePublished(db, stationFromRecord(effective), listed, mergedInto);
}

// Clears the station from all five tables, so a later station with the same id does not inherit an
// old override or health status.
void removeStation(Database &db, const std::string &stationuuid)
{
    for (const char *sql : {"DELETE FROM station_tags WHERE stationuuid = ?1", "DELETE FROM stations WHERE stationuuid = ?1",
                            "DELETE FROM station_raw WHERE stationuuid = ?1",
                            "DELETE FROM station_overrides WHERE stationuuid = ?1",
                            "DELETE FROM station_health WHERE stationuuid = ?1"})
        db.prepare(sql).bind(1, stationuuid).run();
}

std::optional<QJsonObject> upstreamRecord(Database &db, const std::string &stationuuid)
{
    // The LEFT JOIN still finds a record that has no published row yet, and the fourth column
    // tells the two cases apart. If the record says 10 votes and the row has reached 12, the
    // result says 12; without a row it stays 10.
    auto st = db.prepare("SELECT r.record, s.votes, s.clickcount, s.stationuuid IS NOT NULL FROM station_raw r "
                         "LEFT JOIN stations s ON s.stationuuid = r.stationuuid WHERE r.stationuuid = ?1");
    st.bind(1, stationuuid);
    if (!st.step())
        return std::nullopt;
    QJsonObject record = parsed(st.text(0));
    // Votes and clicks are counted on the published row, once there is one.
    if (st.integer(3) == 0)
        return record;
    record.insert(QStringLiteral("votes"), qint64(st.integer(1)));
    record.insert(QStringLiteral("clickcount"), qint64(st.integer(2)));
    return record;
}

// nullopt means that no override is stored, which differs from a stored one that is empty.
std::optional<QJsonObject> overrideOf(Database &db, const std::string &stationuuid)
{
    auto st = db.prepare("SELECT record FROM station_overrides WHERE stationuuid = ?1");
    st.bind(1, stationuuid);
    if (!st.step())
        return std::nullopt;
    return parsed(st.text(0));
}

// An empty string means that no health result is stored, which refreshStation() treats like "ok".
std::string healthStatus(Database &db, const std::string &stationuuid)
{
    auto st = db.prepare("SELECT status FROM station_health WHERE stationuuid = ?1");
    st.bind(1, stationuuid);
    return st.step() ? st.text(0) : std::string();
}

} // namespace wavelorn::devservice
