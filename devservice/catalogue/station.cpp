/*
 * Turns catalogue records into the JSON that is published, and holds the text helpers that
 * normalise tags and names and check the form of ids and codes. Everything passes through QString,
 * so text is treated as UTF-8 and not byte by byte. The functions keep no state apart from the
 * compiled patterns.
 */
#include "catalogue/station.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QString>

namespace wavelorn::devservice {

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// Every key is present in every result; a field without a value appears as an empty string or
// zero. The casts to qint64 pick one QJsonValue constructor, since std::int64_t may be a different
// type of the same size.
QJsonObject stationJson(const Station &s)
{
    return QJsonObject{
        {QStringLiteral("stationuuid"), q(s.stationuuid)},
        {QStringLiteral("name"), q(s.name)},
        {QStringLiteral("url"), q(s.url)},
        {QStringLiteral("url_resolved"), q(s.url_resolved)},
        {QStringLiteral("favicon"), q(s.favicon)},
        {QStringLiteral("homepage"), q(s.homepage)},
        {QStringLiteral("country"), q(s.country)},
        {QStringLiteral("countrycode"), q(s.countrycode)},
        {QStringLiteral("city"), q(s.city)},
        {QStringLiteral("region"), q(s.region)},
        {QStringLiteral("iso_3166_2"), q(s.iso_3166_2)},
        {QStringLiteral("tags"), q(s.tags)},
        {QStringLiteral("codec"), q(s.codec)},
        {QStringLiteral("bitrate"), s.bitrate},
        {QStringLiteral("description"), q(s.description)},
        {QStringLiteral("votes"), qint64(s.votes)},
        {QStringLiteral("clickcount"), qint64(s.clickcount)},
    };
}

// Children leave out the keys they have no value for, so a region and a city differ in which keys
// they carry. The node itself always has "code", as null when it is empty.
QJsonObject placeNodeJson(const PlaceNode &node)
{
    QJsonArray children;
    for (const PlaceChild &child : node.children) {
        QJsonObject o{{QStringLiteral("name"), q(child.name)}, {QStringLiteral("stationcount"), qint64(child.stationcount)}};
        if (!child.code.empty())
            o.insert(QStringLiteral("code"), q(child.code));
        if (!child.city.empty())
            o.insert(QStringLiteral("city"), q(child.city));
        if (!child.type.empty())
            o.insert(QStringLiteral("type"), q(child.type));
        children.append(o);
    }
    QJsonObject o{{QStringLiteral("countrycode"), q(node.countrycode)},
                  {QStringLiteral("name"), q(node.name)},
                  {QStringLiteral("stationcount"), qint64(node.stationcount)},
                  {QStringLiteral("children"), children},
                  {QStringLiteral("other"), qint64(node.other)}};
    o.insert(QStringLiteral("code"), node.code.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(node.code)));
    return o;
}

// Trims before testing for emptiness, so "Jazz, ,Blues" gives "jazz" and "blues". Order and
// duplicates are kept, and empty input gives an empty list.
std::vector<std::string> splitTags(const std::string &tags)
{
    std::vector<std::string> out;
    for (const QString &piece : q(tags).split(QLatin1Char(','))) {
        const QString tag = piece.trimmed().toLower();
        if (!tag.isEmpty())
            out.push_back(tag.toStdString());
    }
    return out;
}

// Lowers letters beyond ASCII too, so " KÖLN " becomes "köln".
std::string lowerText(const std::string &text)
{
    return q(text).trimmed().toLower().toStdString();
}

// Checks characters and length only. A 36-character UUID fits, but its layout is not required. The
// pattern is compiled once, on the first call.
bool isStationId(const std::string &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return pattern.match(q(text)).hasMatch();
}

// Tests the form, not whether the country exists: "ZZ" passes.
bool isCountryCode(const std::string &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2}$"));
    return pattern.match(q(text)).hasMatch();
}

// Accepts "DE-BE" and "us-ca". The "-" that stands for no region does not match, so a caller has
// to handle it separately.
bool isRegionCode(const std::string &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2}-[A-Za-z0-9]{1,3}$"));
    return pattern.match(q(text)).hasMatch();
}

} // namespace wavelorn::devservice
