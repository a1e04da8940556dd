/*
 * Converts a station between its JSON object, its C++ record and the QVariant lists QML works
 * with, and derives texts from its fields. Reading and writing share one set of key constants, so
 * a new field has to be added to fromJson(), toJson() and identical() together. Nothing is cached:
 * the tag list and place label are worked out again from the raw fields on every call.
 */
#include "catalogue/radio_station.h"

#include "catalogue/json_fields.h"

namespace wavelorn {

namespace {

const QLatin1String kStationuuid("stationuuid"), kStationNameKey("name"), kUrl("url"), kUrlResolved("url_resolved"),
    kFavicon("favicon"), kHomepage("homepage"), kCountry("country"), kStationCountrycodeKey("countrycode"),
    kStationCityKey("city"), kRegion("region"), kIso("iso_3166_2"), kTags("tags"), kCodec("codec"), kBitrate("bitrate"),
    kDescription("description"), kVersion("version");

} // namespace

// Keeps the input order and any duplicates; the reserved size is only an upper bound, since
// entries may be dropped.
QList<RadioStation> RadioStation::listFromVariants(const QVariantList &list)
{
    QList<RadioStation> stations;
    stations.reserve(list.size());
    for (const QVariant &item : list) {
        if (item.canConvert<RadioStation>())
            stations.append(item.value<RadioStation>());
    }
    return stations;
}

QVariantList RadioStation::toVariants(const QList<RadioStation> &stations)
{
    QVariantList list;
    list.reserve(stations.size());
    for (const RadioStation &station : stations)
        list.append(QVariant::fromValue(station));
    return list;
}

RadioStation RadioStation::fromJson(const QJsonObject &json)
{
    RadioStation s;
    s.stationuuid = json::text(json, kStationuuid);
    s.name = json::text(json, kStationNameKey);
    s.url = json::text(json, kUrl);
    s.url_resolved = json::text(json, kUrlResolved);
    s.favicon = json::text(json, kFavicon);
    s.homepage = json::text(json, kHomepage);
    s.country = json::text(json, kCountry);
    s.countrycode = json::text(json, kStationCountrycodeKey);
    s.city = json::text(json, kStationCityKey);
    s.region = json::text(json, kRegion);
    s.iso_3166_2 = json::text(json, kIso);
    s.tags = json::text(json, kTags);
    s.codec = json::text(json, kCodec);
    s.bitrate = json::integer(json, kBitrate);
    s.description = json::text(json, kDescription);
    // Read as an optional rather than a plain text because its mere presence is what isOwn()
    // tests.
    s.version = json::optionalText(json, kVersion);
    return s;
}

QJsonObject RadioStation::toJson() const
{
    QJsonObject o;
    o.insert(kStationuuid, stationuuid);
    o.insert(kStationNameKey, name);
    o.insert(kUrl, url);
    o.insert(kUrlResolved, url_resolved);
    o.insert(kFavicon, favicon);
    o.insert(kHomepage, homepage);
    o.insert(kCountry, country);
    o.insert(kStationCountrycodeKey, countrycode);
    // City, region and subdivision code are written only when set, while the other texts are
    // written even when empty.
    if (!city.isEmpty())
        o.insert(kStationCityKey, city);
    if (!region.isEmpty())
        o.insert(kRegion, region);
    if (!iso_3166_2.isEmpty())
        o.insert(kIso, iso_3166_2);
    o.insert(kTags, tags);
    o.insert(kCodec, codec);
    o.insert(kBitrate, bitrate);
    o.insert(kDescription, description);
    // Tests presence, not content: a version that is set but empty is still written.
    if (version)
        o.insert(kVersion, *version);
    return o;
}

// Splits the comma-separated tags, trims each piece and drops blank ones, so "jazz, ,Blues " gives
// "jazz" and "Blues". Case and repeats are kept, and empty tags give an empty list.
QStringList RadioStation::tagList() const
{
    QStringList result;
    for (const QString &piece : tags.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            result.append(tag);
    }
    return result;
}

// Walks from the narrowest place to the widest and compares trimmed names without regard to case,
// but outputs them in their own spelling. City "Berlin", region "Berlin" and country "Germany"
// give "Berlin, Germany"; omitting " germany" as well leaves "Berlin".
QString RadioStation::placeLabelOmitting(const QStringList &omit) const
{
    QStringList omitted;
    omitted.reserve(omit.size());
    for (const QString &o : omit)
        omitted.append(o.trimmed().toLower());
    QStringList taken;
    for (const QString *part : {&city, &region, &country}) {
        const QString piece = part->trimmed();
        if (piece.isEmpty() || omitted.contains(piece.toLower()))
            continue;
        if (taken.contains(piece, Qt::CaseInsensitive))
            continue;
        taken.append(piece);
    }
    return taken.join(QStringLiteral(", "));
}

// Starts from a full copy so that the fields Changes lacks carry over. An unset change keeps the
// old value, while one set to "" clears the text.
RadioStation RadioStation::copyWith(const Changes &c) const
{
    RadioStation s = *this;
    s.name = c.name.value_or(name);
    s.url = c.url.value_or(url);
    s.url_resolved = c.url_resolved.value_or(url_resolved);
    s.favicon = c.favicon.value_or(favicon);
    s.homepage = c.homepage.value_or(homepage);
    s.country = c.country.value_or(country);
    s.countrycode = c.countrycode.value_or(countrycode);
    s.tags = c.tags.value_or(tags);
    s.codec = c.codec.value_or(codec);
    s.bitrate = c.bitrate.value_or(bitrate);
    s.description = c.description.value_or(description);
    return s;
}

// An absent version differs from an empty one here, because optionals are equal only when both are
// unset or both hold equal values.
bool RadioStation::identical(const RadioStation &o) const
{
    return stationuuid == o.stationuuid && name == o.name && url == o.url && url_resolved == o.url_resolved
        && favicon == o.favicon && homepage == o.homepage && country == o.country && countrycode == o.countrycode
        && city == o.city && region == o.region && iso_3166_2 == o.iso_3166_2 && tags == o.tags && codec == o.codec
        && bitrate == o.bitrate && description == o.description && version == o.version;
}

} // namespace wavelorn
