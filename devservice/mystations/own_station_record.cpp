/*
 * Turns a JSON request body into the checked fields of a listener's station, and a stored station
 * back into the JSON the routes answer. Both directions walk the table kTextFields, so a row added
 * there is read, checked, stored and answered without further code; bitrate is the one number and
 * is handled beside the table. On the way in, each text passes through checkedText(), and the
 * first rule it breaks ends the request by an ApiError thrown from badField(). Presence is checked
 * last, because checkedText() lets an empty text through for every field.
 */
#include "mystations/own_station_record.h"

#include "catalogue/station.h"
#include "catalogue/station_address.h"
#include "http/api_error.h"

#include <cmath>

namespace wavelorn::devservice {

namespace {

// Selects the check that follows the common ones in checkedText(). Line and Paragraph have none of
// their own; Paragraph differs only in allowing line feeds and tabs.
enum class FieldForm { Line, Paragraph, Address, CountryCode, RegionCode };

struct TextField
{
    const char *key;
    qsizetype maxCharacters;
    FieldForm form;
};

// name and url are required besides; the addresses share the catalogue's own check.
constexpr TextField kTextFields[] = {
    {"name", 200, FieldForm::Line},
    {"url", 2048, FieldForm::Address},
    {"url_resolved", 2048, FieldForm::Address},
    {"homepage", 2048, FieldForm::Address},
    {"favicon", 2048, FieldForm::Address},
    {"tags", 1000, FieldForm::Line},
    {"country", 100, FieldForm::Line},
    {"countrycode", 2, FieldForm::CountryCode},
    {"state", 100, FieldForm::Line},
    {"region", 100, FieldForm::Line},
    {"city", 100, FieldForm::Line},
    {"iso_3166_2", 6, FieldForm::RegionCode},
    {"language", 200, FieldForm::Line},
    {"languagecodes", 100, FieldForm::Line},
    {"codec", 32, FieldForm::Line},
    {"description", 2000, FieldForm::Paragraph},
};
constexpr int kMaxBitrate = 100'000;

// Being noreturn, it lets the checks below carry on after a bad value without a return of their
// own.
[[noreturn]] void badField(const char *key, const std::string &why)
{
    throw ApiError(400, std::string("'") + key + "' " + why);
}

bool hasControlCharacters(const QString &text, bool paragraph)
{
    for (const QChar c : text) {
        // A carriage return is still refused in a paragraph, so a description must arrive with
        // plain "\n" line ends.
        if (paragraph && (c == QLatin1Char('\n') || c == QLatin1Char('\t')))
            continue;
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString checkedText(const QJsonObject &body, const TextField &field)
{
    const QJsonValue value = body.value(QLatin1String(field.key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        badField(field.key, "must be a text");
    QString text = value.toString().trimmed();
    // Counted in code points, not in QChars: 200 emoji take 400 QChars and still fit the 200 of
    // "name". Trimming comes first, so spaces around the text don't count towards the limit.
    if (text.toUcs4().size() > field.maxCharacters)
        badField(field.key, "is longer than " + std::to_string(field.maxCharacters) + " characters");
    if (hasControlCharacters(text, field.form == FieldForm::Paragraph))
        badField(field.key, "must not hold control characters");
    // An empty text means "not set" and must skip the form checks, or an optional field such as
    // homepage could be refused for being blank.
    if (text.isEmpty())
        return text;
    switch (field.form) {
    case FieldForm::Address:
        if (!isHttpAddress(text.toStdString()))
            badField(field.key, "must be an absolute http or https address");
        break;
    case FieldForm::CountryCode:
        if (!isCountryCode(text.toStdString()))
            badField(field.key, "must be two letters (ISO 3166-1 alpha-2)");
        // Stored in upper case, so "de" and "DE" end up as the same code.
        text = text.toUpper();
        break;
    case FieldForm::RegionCode:
        if (!isRegionCode(text.toStdString()))
            badField(field.key, "must be an ISO 3166-2 code such as DE-BE");
        text = text.toUpper();
        break;
    case FieldForm::Line:
    case FieldForm::Paragraph:
        break;
    }
    return text;
}

int checkedBitrate(const QJsonObject &body)
{
    const QJsonValue value = body.value(QStringLiteral("bitrate"));
    if (value.isUndefined() || value.isNull())
        return 0;
    // Anything but a number gives -1 here, and isDouble() refuses it as well: 128 passes, while
    // 128.5, -1 and the text "128" fail. The upper limit also makes the cast to int below exact.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > kMaxBitrate || number != std::trunc(number))
        badField("bitrate", "must be a whole number of kbit/s from 0 to " + std::to_string(kMaxBitrate));
    return int(number);
}

} // namespace

QJsonObject ownStationFields(const QJsonObject &body, const std::string &stationuuid)
{
    const QJsonValue id = body.value(QStringLiteral("stationuuid"));
    // An id that isn't a text reads as an empty string, so it counts as a mismatch against any
    // non-empty id of the address.
    if (!id.isUndefined() && !id.isNull() && id.toString() != QString::fromStdString(stationuuid))
        badField("stationuuid", "in the body must be the id in the address");
    QJsonObject fields;
    // Absent and null fields are inserted as empty texts, so the result holds every key of the
    // table.
    for (const TextField &field : kTextFields)
        fields.insert(QLatin1String(field.key), checkedText(body, field));
    if (fields.value(QStringLiteral("name")).toString().isEmpty())
        badField("name", "must not be empty");
    if (fields.value(QStringLiteral("url")).toString().isEmpty())
        badField("url", "must be the station's stream address (http or https)");
    fields.insert(QStringLiteral("bitrate"), checkedBitrate(body));
    return fields;
}

QJsonObject ownStationJson(const OwnStation &station)
{
    QJsonObject out;
    // A field missing from the stored object reads as "" here, and a missing bitrate as 0 below,
    // so records stored before a row was added still answer in full.
    for (const TextField &field : kTextFields)
        out.insert(QLatin1String(field.key), station.fields.value(QLatin1String(field.key)).toString());
    out.insert(QStringLiteral("bitrate"), station.fields.value(QStringLiteral("bitrate")).toInt());
    out.insert(QStringLiteral("stationuuid"), QString::fromStdString(station.stationuuid));
    // A text, as the clients' station records keep it.
    out.insert(QStringLiteral("version"), QString::number(station.version));
    return out;
}

} // namespace wavelorn::devservice
