/*
 * Moves a listener's station into the shared catalogue and takes such a move back. Promotion
 * copies the listener's record into a catalogue station, notes who owned and who promoted it, then
 * probes the stream and stores the result, which has to be in place before the listed flag is read
 * for the answer. Removal first releases the stations merged into the promoted one, then deletes
 * the catalogue data and the promotion note. Neither function changes my_stations, so the
 * listener's own copy survives both.
 */
#include "admin/station_promotion.h"

#include "catalogue/effective_station.h"
#include "http/api_error.h"

#include <QJsonDocument>

#include <vector>

namespace wavelorn::devservice {

namespace {

// A missing key or a value that is not a string gives an empty text, since toString() does not
// convert numbers.
std::string ownField(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString().trimmed().toStdString();
}

} // namespace

// Takes the lock for separate short steps and lets go of it before the probe, which may wait
// several seconds for a remote server. The steps do not form one transaction: the station stays in
// the catalogue even if its stream turns out not to work.
QJsonObject promoteUserStation(Database &db, CatalogueStore &catalogue, StationCuration &curation, StreamProbe &probe,
                               const std::string &stationuuid, const std::string &by, std::int64_t now)
{
    std::string owner;
    QJsonObject record;
    {
        auto lock = db.lock();
        if (upstreamRecord(db, stationuuid))
            throw ApiError(409, "the catalogue already holds this station");
        // Several listeners may keep the same uuid. The row with the lowest seq supplies the data
        // and is recorded as the owner.
        auto st = db.prepare("SELECT owner, record FROM my_stations WHERE stationuuid = ?1 ORDER BY seq LIMIT 1");
        st.bind(1, stationuuid);
        if (!st.step())
            throw ApiError(404, "no listener keeps a station with this id");
        owner = st.text(0);
        record = QJsonDocument::fromJson(QByteArray::fromStdString(st.text(1))).object();
    }
    Station s;
    s.stationuuid = stationuuid;
    s.name = ownField(record, "name");
    s.url = ownField(record, "url");
    s.url_resolved = ownField(record, "url_resolved");
    s.favicon = ownField(record, "favicon");
    s.homepage = ownField(record, "homepage");
    s.country = ownField(record, "country");
    s.countrycode = ownField(record, "countrycode");
    s.city = ownField(record, "city");
    // Records may name the region under "state", which is used when "region" is missing or blank.
    s.region = ownField(record, "region").empty() ? ownField(record, "state") : ownField(record, "region");
    s.iso_3166_2 = ownField(record, "iso_3166_2");
    s.tags = ownField(record, "tags");
    s.codec = ownField(record, "codec");
    // Gives 0 unless the record holds a whole JSON number, so the string "128" also becomes 0.
    s.bitrate = record.value(QLatin1String("bitrate")).toInt();
    s.description = ownField(record, "description");
    s.source = "local";
    // Has to precede the probe and the health write. The addresses were trimmed above, and the
    // probe accepts just addresses it finds stored in exactly that form, apart from the service's
    // own; effective below also needs the catalogue record.
    catalogue.upsert(s);
    {
        auto lock = db.lock();
        auto st = db.prepare("INSERT OR REPLACE INTO promotions(stationuuid, owner, promoted_at, promoted_by) "
                             "VALUES(?1, ?2, ?3, ?4)");
        st.bind(1, stationuuid).bind(2, owner).bind(3, now).bind(4, by).run();
    }
    ProbeResult result;
    // requireAllowed throws for addresses it will not fetch, such as one with a password. The
    // station is already stored by then, so the refusal becomes a result with HTTP status 0 and is
    // saved like any other failure.
    try {
        result = probe.probe(s.url_resolved.empty() ? s.url : s.url_resolved);
    } catch (const ApiError &refused) {
        result.status = "refused";
        result.detail = refused.what();
    }
    curation.recordHealth(stationuuid, result);
    const QJsonObject effective = curation.effective(stationuuid).value_or(QJsonObject());
    return QJsonObject{{QStringLiteral("station"), effective},
                       {QStringLiteral("probe"), QJsonObject{{QStringLiteral("status"), QString::fromStdString(result.status)},
                                                             {QStringLiteral("http_status"), result.httpStatus},
                                                             {QStringLiteral("detail"), QString::fromStdString(result.detail)}}},
                       {QStringLiteral("listed"), effective.value(QLatin1String("listed")).toBool()}};
}

void unpromoteUserStation(Database &db, StationCuration &curation, const std::string &stationuuid, const std::string &by)
{
    // Collected first and changed later, because setMergedInto takes the lock itself and alters
    // the rows this query is reading.
    std::vector<std::string> mergedHere;
    {
        auto lock = db.lock();
        auto st = db.prepare("SELECT 1 FROM promotions WHERE stationuuid = ?1");
        st.bind(1, stationuuid);
        if (!st.step())
            throw ApiError(404, "this station was not promoted");
        auto merged = db.prepare("SELECT stationuuid FROM stations WHERE merged_into = ?1");
        merged.bind(1, stationuuid);
        while (merged.step())
            mergedHere.push_back(merged.text(0));
    }
    // Stations merged into it would point at nothing.
    for (const std::string &uuid : mergedHere)
        curation.setMergedInto(uuid, std::string(), by);
    // By now no station in the collected list points here, so the row can go. The promotion note
    // is deleted last, as it is what allows this function to run at all.
    auto lock = db.lock();
    removeStation(db, stationuuid);
    db.prepare("DELETE FROM promotions WHERE stationuuid = ?1").bind(1, stationuuid).run();
}

} // namespace wavelorn::devservice
