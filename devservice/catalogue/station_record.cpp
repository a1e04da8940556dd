/*
 * Converts between a Station and its JSON record. rawRecordOf starts from the published JSON and
 * adds the keys that lacks; stationFromRecord reads the fields back one by one and takes the
 * region from "region", so a change to "state" alone does not reach the Station.
 */
#include "catalogue/station_record.h"

namespace wavelorn::devservice {

namespace {

std::string text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString().toStdString();
}

} // namespace

QJsonObject rawRecordOf(const Station &station)
{
    QJsonObject record = stationJson(station);
    record.insert(QStringLiteral("source"), QString::fromStdString(station.source));
    record.insert(QStringLiteral("state"), QString::fromStdString(station.region));
    record.insert(QStringLiteral("lastcheckok"), 1);
    return record;
}

Station stationFromRecord(const QJsonObject &record)
{
    Station s;
    s.stationuuid = text(record, "stationuuid");
    s.name = text(record, "name");
    s.url = text(record, "url");
    s.url_resolved = text(record, "url_resolved");
    s.favicon = text(record, "favicon");
    s.homepage = text(record, "homepage");
    s.country = text(record, "country");
    s.countrycode = text(record, "countrycode");
    s.city = text(record, "city");
    s.region = text(record, "region");
    s.iso_3166_2 = text(record, "iso_3166_2");
    s.tags = text(record, "tags");
    s.codec = text(record, "codec");
    s.bitrate = record.value(QLatin1String("bitrate")).toInt();
    s.description = text(record, "description");
    s.votes = record.value(QLatin1String("votes")).toInteger();
    s.clickcount = record.value(QLatin1String("clickcount")).toInteger();
    s.source = text(record, "source");
    // The read above overwrote the struct's default with an empty text if the record has no
    // source, so the default is put back here.
    if (s.source.empty())
        s.source = "radio-browser";
    return s;
}

} // namespace wavelorn::devservice
