/*
 * Fills the admin records from the service's JSON and derives from them the titles, links and
 * labels to display. Each fromJson looks up its fields by key and leaves their conversion to the
 * adminjson helpers. The derived texts are computed from the stored fields on each call, so they
 * follow any change to a record. The callsign without its suffix, when it can be recognised, feeds
 * the FCC link. Status and class codes become translated labels, and a code without a label is
 * passed through unchanged.
 */
#include "admin/admin_records.h"

#include "admin/admin_json.h"

#include "admin/admin_text.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>

namespace wavelorn {

using admintext::tr;

using namespace adminjson;

namespace {

// Text of nothing but spaces counts as missing, so a blank callsign falls back to the label in
// title().
bool known(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

StationCandidate StationCandidate::fromJson(const QJsonObject &j)
{
    StationCandidate c;
    c.fcc_facility_id = integer(j.value(QLatin1String("fcc_facility_id")));
    c.wikidata_qid = text(j.value(QLatin1String("wikidata_qid")));
    c.callsign = optionalText(j.value(QLatin1String("callsign")));
    c.frequency = anyText(j.value(QLatin1String("frequency")));
    c.owner = optionalText(j.value(QLatin1String("owner")));
    c.stream_url = optionalText(j.value(QLatin1String("stream_url")));
    c.notes = optionalText(j.value(QLatin1String("notes")));
    c.label = text(j.value(QLatin1String("label")));
    c.website = optionalText(j.value(QLatin1String("website")));
    c.website_override = optionalText(j.value(QLatin1String("website_override")));
    c.city = optionalText(j.value(QLatin1String("city")));
    c.state = optionalText(j.value(QLatin1String("state")));
    c.codec = optionalText(j.value(QLatin1String("codec")));
    c.formats = textList(j.value(QLatin1String("formats")));
    c.band = anyText(j.value(QLatin1String("band")));
    c.resolver = anyText(j.value(QLatin1String("resolver")));
    c.icy_name = anyText(j.value(QLatin1String("icy_name")));
    c.stationuuid = anyText(j.value(QLatin1String("stationuuid")));
    c.station_name = anyText(j.value(QLatin1String("station_name")));
    c.station_source = anyText(j.value(QLatin1String("station_source")));
    c.status = text(j.value(QLatin1String("status")), QStringLiteral("new"));
    c.attempts = integer(j.value(QLatin1String("attempts")));
    c.bitrate = integer(j.value(QLatin1String("bitrate")));
    c.next_attempt_at = time(j.value(QLatin1String("next_attempt_at")));
    c.seeded_at = time(j.value(QLatin1String("seeded_at")));
    c.resolved_at = time(j.value(QLatin1String("resolved_at")));
    c.station_listed = optionalBool(j.value(QLatin1String("station_listed")));
    return c;
}

// Prefers the callsign to the label, and adds frequency and band only when both are known, since
// either alone would say little. For example "WXYZ", "98.5" and "FM" give "WXYZ 98.5 FM"; without
// the band the title is just "WXYZ".
QString StationCandidate::title() const
{
    QString result = known(callsign) ? callsign->trimmed() : label;
    if (known(frequency) && known(band)) {
        QString f = frequency->trimmed();
        bool ok = false;
        const double number = f.toDouble(&ok);
        // A whole number loses its decimals, so "1010.0" is shown as "1010". A fraction such as
        // "98.5", or text that is not a number, keeps its original spelling.
        if (ok && number == double(qint64(number)))
            f = QString::number(qint64(number));
        result += QLatin1Char(' ') + f + QLatin1Char(' ') + band->trimmed();
    }
    return result;
}

// Returns the callsign without its service suffix, or nothing when the text does not have the
// expected form. fccPublicFileLink() relies on this to build no link from an unrecognised
// callsign.
std::optional<QString> StationCandidate::baseCall() const
{
    if (!callsign)
        return std::nullopt;
    // The anchors make the whole text count, and the input is trimmed and upper-cased first
    // because the pattern knows capitals only. "wxyz-fm" and "WXYZ-HD2" both give "WXYZ", while
    // "WXYZ-TV" does not match because TV is not among the suffixes.
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{1,4}\\d{0,3}[A-Z]{0,2})(-(?:FM|AM|LP|HD\\d?))?$"));
    const QRegularExpressionMatch match = pattern.match(callsign->trimmed().toUpper());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Collecting the non-empty parts before joining avoids a stray comma: city and state give "Austin,
// TX", the state alone gives "TX", and neither gives an empty string.
QString StationCandidate::place() const
{
    QStringList parts;
    if (city && !city->isEmpty())
        parts << *city;
    if (state && !state->isEmpty())
        parts << *state;
    return parts.join(QStringLiteral(", "));
}

QList<CandidateHint> StationCandidate::hints() const
{
    QList<CandidateHint> found;
    if (!notes)
        return found;
    // A hint is the word "hint:", one word for its kind and an http or https link, separated by
    // single spaces. The notes may hold several; they are returned in the order they appear,
    // duplicates included.
    static const QRegularExpression pattern(QStringLiteral("\\bhint: (\\w+) (https?://\\S+)"));
    auto it = pattern.globalMatch(*notes);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString link = m.captured(2);
        // The pattern takes everything up to the next space, including punctuation of the
        // surrounding sentence. A link caught with ")." at its end loses first the full stop, then
        // the bracket.
        while (!link.isEmpty() && QStringLiteral(";,.)").contains(link.back()))
            link.chop(1);
        found.append({m.captured(1), link});
    }
    return found;
}

// Needs both an FM or AM band, in either case, and a recognisable callsign; otherwise there is no
// link. Band "FM" with callsign "WXYZ-FM" gives the path "/fm-profile/WXYZ".
std::optional<QUrl> StationCandidate::fccPublicFileLink(const CandidateSites &sites) const
{
    const QString b = band.value_or(QString()).trimmed().toUpper();
    const auto call = baseCall();
    if ((b != QLatin1String("FM") && b != QLatin1String("AM")) || !call)
        return std::nullopt;
    return QUrl(sites.fccPublicFiles + QStringLiteral("/%1-profile/%2").arg(b.toLower(), *call));
}

std::optional<QUrl> StationCandidate::wikidataLink(const CandidateSites &sites) const
{
    if (wikidata_qid.isEmpty())
        return std::nullopt;
    // Encoding keeps characters such as "/" or "?" in the id from altering the structure of the
    // address. The encoded bytes are plain ASCII, so the Latin-1 conversion loses nothing.
    return QUrl(sites.wikidata + QStringLiteral("/wiki/") + QString::fromLatin1(QUrl::toPercentEncoding(wikidata_qid)));
}

QString candidateStatusLabel(const QString &status)
{
    if (status == QLatin1String("resolved"))
        return tr("Held for review");
    if (status == QLatin1String("new"))
        return tr("Not yet tried");
    if (status == QLatin1String("unresolved"))
        return tr("No stream found");
    if (status == QLatin1String("rejected"))
        return tr("Rejected");
    if (status == QLatin1String("promoted"))
        return tr("Added to catalog");
    if (status == QLatin1String("matched"))
        return tr("Matched existing");
    if (status == QLatin1String("all"))
        return tr("All");
    // A status with no label here stays visible as its raw code instead of turning into an empty
    // label.
    return status;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Every entry has a label in candidateStatusLabel(); one added here alone would be
// shown as its raw code.
const QStringList &candidateStatusFilters()
{
    static const QStringList filters{QStringLiteral("resolved"), QStringLiteral("new"),     QStringLiteral("unresolved"),
                                     QStringLiteral("promoted"), QStringLiteral("matched"), QStringLiteral("rejected"),
                                     QStringLiteral("all")};
    return filters;
}

CandidateLogEntry CandidateLogEntry::fromJson(const QJsonObject &j)
{
    return {time(j.value(QLatin1String("at"))), text(j.value(QLatin1String("event"))),
            text(j.value(QLatin1String("actor"))), anyText(j.value(QLatin1String("detail")))};
}

CandidateStat CandidateStat::fromJson(const QJsonObject &j)
{
    return {text(j.value(QLatin1String("status"))), integer(j.value(QLatin1String("count")))};
}

BulkResult BulkResult::fromJson(const QJsonObject &j)
{
    BulkResult result;
    // A missing "ok" or "failed" key reads as an empty array, so an incomplete reply yields fewer
    // entries, not an error.
    for (const QJsonValue &fid : j.value(QLatin1String("ok")).toArray())
        result.ok << integer(fid);
    for (const QJsonValue &entry : j.value(QLatin1String("failed")).toArray()) {
        const QJsonObject failure = entry.toObject();
        const QString error = text(failure.value(QLatin1String("error")));
        // An empty reason is replaced by "failed", so each refused id has some text to show. If an
        // id occurs twice, the later reason replaces the earlier one.
        result.failed.insert(integer(failure.value(QLatin1String("fid"))), error.isEmpty() ? QStringLiteral("failed") : error);
    }
    return result;
}

DupMember DupMember::fromJson(const QJsonObject &j)
{
    return {text(j.value(QLatin1String("stationuuid"))), text(j.value(QLatin1String("name"))),
            integer(j.value(QLatin1String("votes"))), integer(j.value(QLatin1String("bitrate"))),
            text(j.value(QLatin1String("url")))};
}

DupGroup DupGroup::fromJson(const QJsonObject &j)
{
    DupGroup g;
    g.id = integer(j.value(QLatin1String("id")));
    g.klass = text(j.value(QLatin1String("class")));
    g.canonical = text(j.value(QLatin1String("canonical")));
    g.status = text(j.value(QLatin1String("status")));
    g.decided_at = time(j.value(QLatin1String("decided_at")));
    g.notes = optionalText(j.value(QLatin1String("notes")));
    // An element that is not an object is read as an empty one, so it still adds a member and the
    // number of members equals the length of the array.
    for (const QJsonValue &m : j.value(QLatin1String("members")).toArray())
        g.members << DupMember::fromJson(m.toObject());
    return g;
}

QString dupClassLabel(const QString &klass)
{
    if (klass == QLatin1String("exact_url"))
        return tr("Same stream, same name");
    if (klass == QLatin1String("exact_url_named"))
        return tr("Same stream, different names");
    if (klass == QLatin1String("near_name"))
        return tr("Near-identical name, different URL");
    return klass;
}

DupStat DupStat::fromJson(const QJsonObject &j)
{
    // One record is the number of groups for one pair of class and status, so a class can occur in
    // several records.
    return {text(j.value(QLatin1String("class"))), text(j.value(QLatin1String("status"))),
            integer(j.value(QLatin1String("groups")))};
}

} // namespace wavelorn
