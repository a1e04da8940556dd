/*
 * Turns the body of an override save into a sparse JSON record, and lays such a record over a
 * station's raw one. overrideRecord passes the values through checkers that return the normal form
 * or throw through bad, so a record is made whole or not at all. Unset values are left out, which
 * is what isEmptyOverride tests and what lets applyOverride read absence as keeping the upstream
 * value. applyOverride checks nothing itself and counts on records in that normal form.
 */
#include "catalogue/station_override.h"

#include "catalogue/station.h"
#include "catalogue/station_address.h"
#include "http/api_error.h"

#include <QJsonArray>

#include <cmath>

namespace wavelorn::devservice {

namespace {

enum class Form { Line, Paragraph, Address, CountryCode, RegionCode };

struct Field
{
    const char *key;
    qsizetype max;
    Form form;
};

constexpr Field kFields[] = {
    {"name", 200, Form::Line},           {"url", 2048, Form::Address},         {"url_resolved", 2048, Form::Address},
    {"homepage", 2048, Form::Address},   {"favicon", 2048, Form::Address},     {"country", 100, Form::Line},
    {"countrycode", 2, Form::CountryCode}, {"iso_3166_2", 6, Form::RegionCode}, {"state", 100, Form::Line},
    {"city", 100, Form::Line},           {"language", 200, Form::Line},        {"description", 2000, Form::Paragraph},
};
// Has to hold the same keys as kFields: overrideRecord stores by that table and applyOverride
// reads by this one, so a key missing here would be saved but never applied.
const char *const kFieldNames[] = {"name",    "url",         "url_resolved", "homepage", "favicon",  "country",
                                   "countrycode", "iso_3166_2", "state",        "city",     "language", "description"};
constexpr int kMaxTags = 50;

// Never returns, so the checkers can go on after a call as if the value had passed.
[[noreturn]] void bad(const char *key, const std::string &why)
{
    throw ApiError(400, std::string("'") + key + "' " + why);
}

// A carriage return counts as a control character even in a paragraph; line feeds and tabs are the
// exceptions there.
bool hasControls(const QString &text, bool paragraph)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && !(paragraph && (c == QLatin1Char('\n') || c == QLatin1Char('\t'))))
            return true;
    return false;
}

QString checkedText(const QJsonValue &value, const Field &field)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        bad(field.key, "must be a text");
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return text;
    // Measured after trimming but before the form is looked at, so the country code "USA" is
    // refused for its length, not as a malformed code.
    if (text.size() > field.max)
        bad(field.key, "is longer than " + std::to_string(field.max) + " characters");
    if (hasControls(text, field.form == Form::Paragraph))
        bad(field.key, "holds control characters");
    const std::string plain = text.toStdString();
    if (field.form == Form::Address && !isHttpAddress(plain))
        bad(field.key, "must be an http or https address");
    if (field.form == Form::CountryCode && !isCountryCode(plain))
        bad(field.key, "must be two letters (ISO 3166-1 alpha-2)");
    if (field.form == Form::RegionCode && !isRegionCode(plain))
        bad(field.key, "must be an ISO 3166-2 code such as US-NY");
    if (field.form == Form::CountryCode || field.form == Form::RegionCode)
        return text.toUpper();
    return text;
}

// Gives Undefined, not 0, for an unset coordinate, because 0 is a real position. Numbers may also
// come as text: " 52.5 " gives 52.5. With a limit of 90, 90 itself passes and "91" is refused.
QJsonValue checkedCoordinate(const QJsonValue &value, const char *key, double limit)
{
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty()))
        return QJsonValue(QJsonValue::Undefined);
    bool ok = value.isDouble();
    double number = value.toDouble();
    if (value.isString())
        number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) > limit)
        bad(key, "must be a number from -" + std::to_string(int(limit)) + " to " + std::to_string(int(limit)));
    return number;
}

QJsonArray checkedTags(const QJsonValue &value, const char *key)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        bad(key, "must be a list of tags");
    QJsonArray out;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            bad(key, "must hold texts only");
        const QString tag = item.toString().trimmed().toLower();
        if (tag.isEmpty())
            continue;
        // A comma inside a tag would split it in two once applyOverride has joined the tags with
        // commas.
        if (tag.size() > 64 || tag.contains(QLatin1Char(',')) || hasControls(tag, false))
            bad(key, "holds a tag that is too long or has a comma");
        if (!out.contains(tag))
            out.append(tag);
    }
    if (out.size() > kMaxTags)
        bad(key, "holds more than " + std::to_string(kMaxTags) + " tags");
    return out;
}

QStringList tagList(const QString &tags)
{
    QStringList out;
    for (const QString &piece : tags.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed().toLower();
        if (!tag.isEmpty() && !out.contains(tag))
            out.append(tag);
    }
    return out;
}

} // namespace

const char *const *overrideTextFields(int &count)
{
    count = int(std::size(kFieldNames));
    return kFieldNames;
}

QJsonObject overrideRecord(const QJsonObject &body)
{
    QJsonObject record;
    for (const Field &field : kFields)
        if (const QString text = checkedText(body.value(QLatin1String(field.key)), field); !text.isEmpty())
            record.insert(QLatin1String(field.key), text);
    const QJsonValue lat = checkedCoordinate(body.value(QLatin1String("geo_lat")), "geo_lat", 90);
    const QJsonValue lon = checkedCoordinate(body.value(QLatin1String("geo_long")), "geo_long", 180);
    // A position is stored whole or not at all; applyOverride relies on this when it tests geo_lat
    // alone. The key named in the error is the missing one.
    if (lat.isUndefined() != lon.isUndefined())
        bad(lat.isUndefined() ? "geo_lat" : "geo_long", "must be given together with the other coordinate");
    if (!lat.isUndefined()) {
        record.insert(QStringLiteral("geo_lat"), lat);
        record.insert(QStringLiteral("geo_long"), lon);
    }
    const QJsonArray add = checkedTags(body.value(QLatin1String("tags_add")), "tags_add");
    QJsonArray remove = checkedTags(body.value(QLatin1String("tags_remove")), "tags_remove");
    // Both lists are already trimmed and in lower case, so "Jazz" in one and " jazz" in the other
    // are caught as the same tag.
    for (const QJsonValue &tag : add)
        if (remove.contains(tag))
            bad("tags_remove", "holds " + tag.toString().toStdString() + ", which tags_add adds");
    if (!add.isEmpty())
        record.insert(QStringLiteral("tags_add"), add);
    if (!remove.isEmpty())
        record.insert(QStringLiteral("tags_remove"), remove);
    const QJsonValue hidden = body.value(QLatin1String("hidden"));
    if (!hidden.isUndefined() && !hidden.isNull() && !hidden.isBool())
        bad("hidden", "must be true or false");
    // false is left out just like null, otherwise a record that hides nothing would not count as
    // empty.
    if (hidden.toBool())
        record.insert(QStringLiteral("hidden"), true);
    const QJsonValue merged = body.value(QLatin1String("merged_into"));
    if (!merged.isUndefined() && !merged.isNull() && !merged.isString())
        bad("merged_into", "must be a station uuid");
    if (const QString target = merged.toString().trimmed(); !target.isEmpty()) {
        if (!isStationId(target.toStdString()))
            bad("merged_into", "must be a station uuid");
        record.insert(QStringLiteral("merged_into"), target);
    }
    // Kept apart from kFields because applyOverride does not copy notes into its result. A record
    // with notes alone is still not empty, so it is not taken for a cleared override.
    const Field notes{"notes", 2000, Form::Paragraph};
    if (const QString text = checkedText(body.value(QLatin1String("notes")), notes); !text.isEmpty())
        record.insert(QStringLiteral("notes"), text);
    return record;
}

bool isEmptyOverride(const QJsonObject &record)
{
    return record.isEmpty();
}

QJsonObject applyOverride(const QJsonObject &raw, const QJsonObject &record)
{
    QJsonObject out = raw;
    // A raw record without the key takes its state from region. This comes before the overrides,
    // so an overridden state still wins.
    if (!out.contains(QLatin1String("state")))
        out.insert(QStringLiteral("state"), raw.value(QLatin1String("region")).toString());
    for (const char *key : kFieldNames) {
        const QString value = record.value(QLatin1String(key)).toString();
        // An override can replace an upstream text but cannot blank it.
        if (value.isEmpty())
            continue;
        out.insert(QLatin1String(key), value);
        // The published record names the region "region"; the editor calls it state.
        if (qstrcmp(key, "state") == 0)
            out.insert(QStringLiteral("region"), value);
    }
    if (record.contains(QLatin1String("geo_lat"))) {
        out.insert(QStringLiteral("geo_lat"), record.value(QLatin1String("geo_lat")));
        out.insert(QStringLiteral("geo_long"), record.value(QLatin1String("geo_long")));
    }
    // Removal comes before addition, and both compare exact text, which works because tagList puts
    // the raw tags in lower case. For example, "Rock, jazz,rock" becomes rock and jazz; removing
    // jazz and adding blues then gives "rock,blues".
    QStringList tags = tagList(raw.value(QLatin1String("tags")).toString());
    for (const QJsonValue &tag : record.value(QLatin1String("tags_remove")).toArray())
        tags.removeAll(tag.toString());
    for (const QJsonValue &tag : record.value(QLatin1String("tags_add")).toArray())
        if (!tags.contains(tag.toString()))
            tags.append(tag.toString());
    out.insert(QStringLiteral("tags"), tags.join(QLatin1Char(',')));
    out.insert(QStringLiteral("tags_arr"), QJsonArray::fromStringList(tags));
    // hidden and merged_into are written even when unset, as false and null, so they replace
    // whatever the raw record held under those keys.
    out.insert(QStringLiteral("hidden"), record.value(QLatin1String("hidden")).toBool());
    const QString merged = record.value(QLatin1String("merged_into")).toString();
    out.insert(QStringLiteral("merged_into"), merged.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(merged));
    return out;
}

} // namespace wavelorn::devservice
