/*
 * Turns candidate records, log entries and bulk results into text and value maps for the queue
 * screen, and builds a playable station from a candidate. The functions keep no state between
 * calls, so the model can run them on each rebuild of its rows. An absent optional and an empty
 * string are mostly treated alike: the part is left out or a fallback takes its place. The
 * clipboard text is made from the same rows as the history on screen, which keeps the two in
 * agreement.
 */
#include "admin/candidate_text.h"

#include "admin/admin_text.h"

#include <QCoreApplication>

namespace wavelorn::candidatetext {

using admintext::tr;

namespace {

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

} // namespace

// The first match wins, so a held candidate is "tertiary" whatever the later checks would say, and
// a status that none of them covers ends as "outline".
QString statusTone(const StationCandidate &c)
{
    if (c.held())
        return QStringLiteral("tertiary");
    if (c.linked())
        return QStringLiteral("primary");
    if (c.status == QLatin1String("rejected"))
        return QStringLiteral("error");
    return QStringLiteral("outline");
}

QString listenWarning(const StationCandidate &c)
{
    // The label stands in when the candidate has no base call.
    return tr("Listen before adding: the stream does not name %1.").arg(c.baseCall().value_or(c.label));
}

QString addWithoutListeningText(const StationCandidate &c)
{
    // The name and the call are filled in by a single arg() call, so a "%2" inside the stream's
    // own name is shown as it is and not replaced.
    const QString name = c.icy_name && !c.icy_name->isEmpty() ? *c.icy_name : tr("(no name)");
    return tr("The stream named itself “%1”, which does not mention %2. A quick listen tells you whether it is really "
              "this station.")
        .arg(name, c.baseCall().value_or(c.label));
}

RadioStation temporaryStation(const StationCandidate &c)
{
    RadioStation s;
    // The model's isPlaying() recognises the candidate by this id; fid 42 gives "candidate-42".
    // With a different form here, listen() would start the stream again instead of stopping it.
    s.stationuuid = QStringLiteral("candidate-%1").arg(c.fid());
    s.name = c.icy_name && !c.icy_name->isEmpty() ? *c.icy_name : c.title();
    s.url = orEmpty(c.stream_url);
    // No separate resolved address is known for a candidate, so both fields carry the stream
    // address.
    s.url_resolved = s.url;
    // The override wins by being set, even when a website is known as well.
    s.homepage = orEmpty(c.website_override ? c.website_override : c.website);
    s.country = QStringLiteral("The United States Of America");
    s.countrycode = QStringLiteral("US");
    s.city = orEmpty(c.city);
    s.region = orEmpty(c.state);
    s.codec = orEmpty(c.codec);
    s.bitrate = int(c.bitrate);
    return s;
}

// A bitrate of 0 counts as unknown and is dropped. Codec "MP3" with bitrate 128 and no address
// gives "MP3 · 128k", and with nothing known the result is empty.
QString streamDetail(const StationCandidate &c)
{
    QStringList parts;
    if (c.stream_url && !c.stream_url->isEmpty())
        parts << *c.stream_url;
    if (c.codec && !c.codec->isEmpty())
        parts << *c.codec;
    if (c.bitrate > 0)
        parts << QStringLiteral("%1k").arg(c.bitrate);
    return parts.join(QStringLiteral(" · "));
}

// The listened flag decides whether a held candidate still carries its warning, and sites is used
// for the two outside links. A link that cannot be formed becomes an empty string, so the map has
// the same keys for each candidate.
QVariantMap card(const StationCandidate &c, bool listened, const CandidateSites &sites)
{
    // Unlike streamDetail(), this line starts with the resolver and leaves out the address, which
    // has a key of its own.
    QStringList streamParts;
    if (c.resolver && !c.resolver->isEmpty())
        streamParts << tr("via %1").arg(*c.resolver);
    if (c.codec && !c.codec->isEmpty())
        streamParts << *c.codec;
    if (c.bitrate > 0)
        streamParts << QStringLiteral("%1k").arg(c.bitrate);
    QString linkedText;
    if (c.linked()) {
        // A linked candidate with a status other than "matched" reads as added.
        const QString state = c.status == QLatin1String("matched") ? tr("Matched") : tr("Added");
        // Falls back from the station's name to its uuid and then to a question mark, so the line
        // does not end in a bare colon.
        const QString station = c.station_name && !c.station_name->isEmpty() ? *c.station_name
            : c.stationuuid && !c.stationuuid->isEmpty()                   ? *c.stationuuid
                                                                            : QStringLiteral("?");
        const QString source = c.station_source && !c.station_source->isEmpty()
            ? QStringLiteral(" (%1)").arg(*c.station_source) : QString();
        // An unset value means unknown, not unlisted; comparing with an optional that holds false
        // keeps the two apart.
        const QString unlisted = c.station_listed == std::optional<bool>(false) ? tr(" · unlisted") : QString();
        // A matched station "Example" with source "x" that is not listed gives "Matched: Example
        // (x) · unlisted". One arg() call fills the four markers, so a percent sign in a name does
        // no harm.
        linkedText = QStringLiteral("%1: %2%3%4").arg(state, station, source, unlisted);
    }
    QVariantList hints;
    for (const CandidateHint &hint : c.hints())
        hints.append(QVariantMap{{QStringLiteral("kind"), hint.kind}, {QStringLiteral("link"), hint.link}});
    const auto fcc = c.fccPublicFileLink(sites);
    const auto wiki = c.wikidataLink(sites);
    return {
        {QStringLiteral("fid"), c.fid()},
        {QStringLiteral("title"), c.title()},
        {QStringLiteral("statusLabel"), candidateStatusLabel(c.status)},
        {QStringLiteral("statusTone"), statusTone(c)},
        {QStringLiteral("place"), c.place()},
        {QStringLiteral("formats"), c.formats.join(QStringLiteral(" · "))},
        {QStringLiteral("owner"), orEmpty(c.owner)},
        {QStringLiteral("fccText"), tr("FCC %1").arg(c.fid())},
        {QStringLiteral("fccLink"), fcc ? fcc->toString() : QString()},
        {QStringLiteral("qid"), c.wikidata_qid},
        {QStringLiteral("wikidataLink"), wiki ? wiki->toString() : QString()},
        {QStringLiteral("websiteOverride"), orEmpty(c.website_override)},
        {QStringLiteral("website"), orEmpty(c.website)},
        {QStringLiteral("streamUrl"), orEmpty(c.stream_url)},
        {QStringLiteral("streamInfo"), streamParts.join(QStringLiteral(" · "))},
        {QStringLiteral("icyName"), c.icy_name && !c.icy_name->isEmpty() ? tr("icy-name: %1").arg(*c.icy_name) : QString()},
        {QStringLiteral("listenWarning"), c.held() && !listened ? listenWarning(c) : QString()},
        {QStringLiteral("linkedText"), linkedText},
        {QStringLiteral("hints"), hints},
        {QStringLiteral("notes"), orEmpty(c.notes)},
        {QStringLiteral("linked"), c.linked()},
        {QStringLiteral("held"), c.held()},
        {QStringLiteral("hasStation"), c.stationuuid && !c.stationuuid->isEmpty()},
        {QStringLiteral("listened"), listened},
    };
}

QVariantList historyRows(const QList<CandidateLogEntry> &entries)
{
    QVariantList rows;
    for (const CandidateLogEntry &e : entries) {
        // An actor other than "resolver" is shown as admin.
        const QString who = e.actor == QLatin1String("resolver") ? tr("resolver") : tr("admin");
        rows.append(QVariantMap{{QStringLiteral("at"), admintext::localMinute(e.at)},
                                {QStringLiteral("what"), QStringLiteral("%1 · %2").arg(e.event, who)},
                                {QStringLiteral("detail"), e.detail.value_or(QString())}});
    }
    return rows;
}

QString historyText(const QList<CandidateLogEntry> &entries)
{
    QStringList lines;
    // Starts from the display rows, so a change to their keys or wording also changes the copied
    // text. A line reads as time, then "event · who", then a dash and the detail if there is one.
    for (const QVariant &row : historyRows(entries)) {
        const QVariantMap m = row.toMap();
        QString line = m.value(QStringLiteral("at")).toString() + QLatin1Char(' ') + m.value(QStringLiteral("what")).toString();
        if (!m.value(QStringLiteral("detail")).toString().isEmpty())
            line += QStringLiteral(" — ") + m.value(QStringLiteral("detail")).toString();
        // Removes the leading space that remains when the time text is empty.
        lines << line.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

QString bulkSummary(const QString &action, const BulkResult &result)
{
    // An action other than "promote" is worded as a rejection.
    const QString done = action == QLatin1String("promote") ? tr("Added") : tr("Rejected");
    QString skipped;
    if (!result.failed.isEmpty()) {
        QStringList failures;
        for (auto it = result.failed.cbegin(); it != result.failed.cend(); ++it)
            failures << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        skipped = tr(" · skipped %1 (%2)").arg(result.failed.size()).arg(failures.join(QStringLiteral("; ")));
    }
    // Three successes and one failure give "Added 3 · skipped 1 (42: error text)". The skipped
    // part is filled in last, so a percent marker within an error text is not replaced.
    return QStringLiteral("%1 %2%3").arg(done).arg(result.ok.size()).arg(skipped);
}

// Gives the plain label while the statistics are unknown, and also for a single status that has no
// entry among them.
QString filterLabel(const QString &status, const QList<CandidateStat> &stats, bool statsKnown)
{
    QString label = candidateStatusLabel(status);
    if (!statsKnown)
        return label;
    if (status == QLatin1String("all")) {
        // The total is summed from the entries: counts of 12 and 1222 make 1234, shown as
        // "(1,234)".
        qint64 total = 0;
        for (const CandidateStat &s : stats)
            total += s.count;
        return label + QStringLiteral(" (%1)").arg(admintext::count(total));
    }
    for (const CandidateStat &s : stats)
        if (s.status == status)
            return label + QStringLiteral(" (%1)").arg(admintext::count(s.count));
    return label;
}

} // namespace wavelorn::candidatetext
