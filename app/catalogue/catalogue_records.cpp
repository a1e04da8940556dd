/*
 * Converts the catalogue's small records from JSON and back, with toJson writing the same keys
 * that fromJson reads. A place node converts its children through PlaceChild, so an error in one
 * child fails the whole node. Optional texts are left out when they have no value, while counts
 * are written even when 0.
 */
#include "catalogue/catalogue_records.h"

#include "catalogue/json_fields.h"
#include "core/errors.h"

#include <QJsonArray>

namespace wavelorn {

namespace {

const QLatin1String kName("name"), kCountrycode("countrycode"), kStationcount("stationcount"), kCode("code"),
    kCity("city"), kType("type"), kChildren("children"), kOther("other");

void insertIfPresent(QJsonObject &o, QLatin1String key, const std::optional<QString> &value)
{
    // A value that is present but empty is still written, which keeps it distinct from an absent
    // one.
    if (value)
        o.insert(key, *value);
}

} // namespace

RadioCountry RadioCountry::fromJson(const QJsonObject &json)
{
    // The values fill the fields in the order they are declared; swapping the two strings would
    // still compile. A code of "de" is stored as "DE", and toJson writes it back in upper case.
    return {json::text(json, kName), json::text(json, kCountrycode).toUpper(), json::lenientCount(json, kStationcount)};
}

QJsonObject RadioCountry::toJson() const
{
    return {{kName, name}, {kCountrycode, countrycode}, {kStationcount, stationcount}};
}

RadioTag RadioTag::fromJson(const QJsonObject &json)
{
    return {json::text(json, kName), json::lenientCount(json, kStationcount)};
}

QJsonObject RadioTag::toJson() const
{
    return {{kName, name}, {kStationcount, stationcount}};
}

PlaceChild PlaceChild::fromJson(const QJsonObject &json)
{
    PlaceChild c;
    c.code = json::optionalText(json, kCode);
    c.city = json::optionalText(json, kCity);
    c.name = json::text(json, kName);
    c.type = json::optionalText(json, kType);
    c.stationcount = json::lenientCount(json, kStationcount);
    return c;
}

QJsonObject PlaceChild::toJson() const
{
    QJsonObject o;
    // isRegion() and key() depend on whether code and city are set, so an absent one must not turn
    // into an empty string here.
    insertIfPresent(o, kCode, code);
    insertIfPresent(o, kCity, city);
    o.insert(kName, name);
    insertIfPresent(o, kType, type);
    o.insert(kStationcount, stationcount);
    return o;
}

PlaceNode PlaceNode::fromJson(const QJsonObject &json)
{
    PlaceNode node;
    node.name = json::text(json, kName);
    node.stationcount = json::lenientCount(json, kStationcount);
    const QJsonValue children = json.value(kChildren);
    // A missing or null children field gives an empty list; any other value that is not an array
    // raises FormatError.
    if (children.isArray()) {
        const QJsonArray list = children.toArray();
        node.children.reserve(list.size());
        for (const QJsonValue &child : list) {
            // One bad entry rejects the whole node instead of being skipped, so the list never
            // comes out silently shorter than the reply's.
            if (!child.isObject())
                throw FormatError(QStringLiteral("Field children holds something that is not an object"));
            node.children.append(PlaceChild::fromJson(child.toObject()));
        }
    } else if (!children.isUndefined() && !children.isNull()) {
        throw FormatError(QStringLiteral("Field children is not a list"));
    }
    node.other = json::lenientCount(json, kOther);
    return node;
}

QJsonObject PlaceNode::toJson() const
{
    QJsonArray list;
    for (const PlaceChild &child : children)
        list.append(child.toJson());
    // The children key is written even for an empty list, which fromJson reads back as no
    // children.
    return {{kName, name}, {kStationcount, stationcount}, {kChildren, list}, {kOther, other}};
}

} // namespace wavelorn
