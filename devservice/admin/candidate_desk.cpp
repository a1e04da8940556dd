/*
 * Carries a candidate from seed entry to catalogue station. Each action reads the stored candidate
 * first and refuses it when its status does not fit. A stream is then matched by address or
 * probed, and link() either ties the candidate to an existing station or writes a new one. Changes
 * go through CandidateStore::update, which logs them as well, and the answer is read back
 * afterwards so it shows what was stored. The status is the only memory between actions: resolve()
 * may leave a candidate held as "resolved", and promote() picks it up from there.
 */
#include "admin/candidate_desk.h"

#include "catalogue/station_address.h"
#include "http/api_error.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace wavelorn::devservice {

namespace {

std::string field(const QJsonObject &candidate, const char *key)
{
    return candidate.value(QLatin1String(key)).toString().toStdString();
}

// Promoted and matched are the two states in which the candidate carries a stationuuid given by
// link() or by a website match.
bool isLinked(const QJsonObject &candidate)
{
    const QString status = candidate.value(QLatin1String("status")).toString();
    return status == QLatin1String("promoted") || status == QLatin1String("matched");
}

// Reduces a call sign to the part a stream name is likely to show: " kqqq-fm " becomes "KQQQ", and
// "K237FR" stays whole. Text that does not fit the pattern, such as "KQQQ 90.1", gives an empty
// string, as does an empty call sign.
std::string baseCall(const QJsonObject &candidate)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{1,4}\\d{0,3}[A-Z]{0,2})(-(?:FM|AM|LP|HD\\d?))?$"));
    const auto match = pattern.match(candidate.value(QLatin1String("callsign")).toString().trimmed().toUpper());
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

// The resolver's identity check: the stream names the station's call sign.
bool namesStation(const QJsonObject &candidate, const ProbeResult &probe)
{
    const std::string call = baseCall(candidate);
    // The empty check matters because every string contains the empty one: without it, a candidate
    // with no usable call sign would pass for any stream and be added without being held.
    return !call.empty() && QString::fromStdString(probe.icyName).toUpper().contains(QString::fromStdString(call));
}

// Builds the log text from the parts the probe really found. MP3 at 128 with no stream name gives
// the address followed by " · MP3 · 128k".
std::string streamDetail(const std::string &url, const ProbeResult &probe)
{
    std::string out = url;
    if (!probe.codec.empty())
        out += " · " + probe.codec;
    if (probe.bitrate > 0)
        out += " · " + std::to_string(probe.bitrate) + "k";
    if (!probe.icyName.empty())
        out += " · icy-name " + probe.icyName;
    return out;
}

} // namespace

QJsonObject CandidateDesk::require(std::int64_t fid)
{
    const auto candidate = m_candidates.find(fid);
    if (!candidate)
        throw ApiError(404, "no such candidate");
    return *candidate;
}

// Guards the actions that must not touch a candidate already tied to a station. Every other status
// passes, rejected included, so a rejected candidate can be resolved or given a stream again.
QJsonObject CandidateDesk::requireUnlinked(std::int64_t fid)
{
    QJsonObject candidate = require(fid);
    if (isLinked(candidate))
        throw ApiError(409, "the candidate is already linked to a catalogue station");
    return candidate;
}

QJsonObject CandidateDesk::reject(std::int64_t fid, const std::string &notes, const std::string &by)
{
    requireUnlinked(fid);
    CandidateChange change;
    change.status = "rejected";
    // Empty notes leave the stored notes alone, since an unset field in CandidateChange means no
    // change.
    if (!notes.empty())
        change.notes = notes;
    m_candidates.update(fid, change, "rejected", by, notes);
    return require(fid);
}

// The last step for a stream address that is known or verified. An empty event lets the outcome
// name itself, "matched" or "promoted"; a caller that passes one has it logged instead. The probe
// may be empty, in which case the candidate's own codec and bitrate are used.
QJsonObject CandidateDesk::link(std::int64_t fid, const QJsonObject &candidate, const ProbeResult &probe,
                                const std::string &by, const std::string &event)
{
    const std::string url = field(candidate, "stream_url");
    CandidateChange change;
    // The station id is derived from the fid, so a row this candidate created earlier can be
    // recognised. Finding that row is not a match with another station; the code goes on and
    // writes it anew under the same id.
    if (const auto existing = m_catalogue.findByAddress(url); existing && existing->stationuuid != candidateStationId(fid)) {
        change.status = "matched";
        change.stationuuid = existing->stationuuid;
        m_candidates.update(fid, change, event.empty() ? "matched" : event, by, "matched " + existing->stationuuid);
        return require(fid);
    }
    Station s;
    s.stationuuid = candidateStationId(fid);
    // The call sign wins over the label. KQQQ with 90.1 and FM becomes "KQQQ 90.1 FM"; without a
    // frequency the band is left out too.
    s.name = field(candidate, "callsign").empty() ? field(candidate, "label") : field(candidate, "callsign");
    if (const std::string frequency = field(candidate, "frequency"); !frequency.empty())
        s.name += " " + frequency + (field(candidate, "band").empty() ? "" : " " + field(candidate, "band"));
    s.url = url;
    s.homepage = field(candidate, "website_override").empty() ? field(candidate, "website") : field(candidate, "website_override");
    s.country = "The United States Of America";
    s.countrycode = "US";
    s.city = field(candidate, "city");
    if (const std::string state = field(candidate, "state"); !state.empty()) {
        s.iso_3166_2 = "US-" + state;
        s.region = state;
    }
    // Each format brings its own trailing comma and "us" closes the list: Jazz and News give
    // "jazz,news,us", no formats give just "us".
    for (const QJsonValue &format : candidate.value(QLatin1String("formats")).toArray())
        s.tags += format.toString().toLower().toStdString() + ',';
    s.tags += "us";
    s.codec = probe.codec.empty() ? field(candidate, "codec") : probe.codec;
    s.bitrate = probe.bitrate > 0 ? probe.bitrate : candidate.value(QLatin1String("bitrate")).toInt();
    s.source = "us-seed";
    // The catalogue row is written before the candidate points to it, so a candidate marked
    // promoted has a station for its stationuuid to find.
    m_catalogue.upsert(s);
    m_curation.recordHealth(s.stationuuid, probe);
    change.status = "promoted";
    change.stationuuid = s.stationuuid;
    m_candidates.update(fid, change, event.empty() ? "promoted" : event, by, "added as " + s.stationuuid);
    return require(fid);
}

// Works from the cheapest evidence to the dearest: a website match when there is no stream, then
// an address match, then a probe. Only the probe needs the network. Misses count as an attempt,
// which sets the time of the next try.
QJsonObject CandidateDesk::resolve(std::int64_t fid, const std::string &by)
{
    const QJsonObject candidate = requireUnlinked(fid);
    const std::string url = field(candidate, "stream_url");
    if (url.empty()) {
        // The website set by an admin takes precedence over the seeded one, as it does for the
        // homepage in link().
        const std::string website =
            field(candidate, "website_override").empty() ? field(candidate, "website") : field(candidate, "website_override");
        if (const auto existing = website.empty() ? std::nullopt : m_catalogue.findByAddress(website)) {
            CandidateChange change;
            change.status = "matched";
            change.stationuuid = existing->stationuuid;
            m_candidates.update(fid, change, "matched", by, "the website belongs to " + existing->stationuuid);
            return require(fid);
        }
        CandidateChange change;
        change.status = "unresolved";
        change.countAttempt = true;
        change.notes = "no stream address known";
        m_candidates.update(fid, change, "unresolved", by, "no stream address known for the website");
        return require(fid);
    }
    if (m_catalogue.findByAddress(url))
        return link(fid, candidate, ProbeResult{}, by, "matched");
    ProbeResult probe;
    try {
        probe = m_probe.probe(url);
    } catch (const ApiError &refused) {
        // A refused address is turned into a probe result, so it reaches the ok() test below
        // instead of leaving as an error, and its reason can be kept in the notes and the log.
        probe.status = "refused";
        probe.detail = refused.what();
    }
    if (!probe.ok()) {
        CandidateChange change;
        change.status = "unresolved";
        change.countAttempt = true;
        change.notes = "stream not live: " + probe.detail;
        m_candidates.update(fid, change, "unresolved", by, url + ": " + probe.status + " " + probe.detail);
        return require(fid);
    }
    // No status is set yet: these findings hold for both outcomes below, the automatic add and the
    // hold for review.
    CandidateChange change;
    change.codec = probe.codec;
    change.bitrate = probe.bitrate;
    change.icyName = probe.icyName;
    change.resolver = "stream";
    if (namesStation(candidate, probe)) {
        m_candidates.update(fid, change, "probed", by, streamDetail(url, probe));
        // The candidate is read again so that link() sees the codec and bitrate just stored. This
        // path leaves two log entries, "probed" and then the outcome of link().
        return link(fid, require(fid), probe, by, std::string());
    }
    // A live stream that does not name the call sign may belong to someone else, so the candidate
    // is only held here and waits for promote().
    change.status = "resolved";
    m_candidates.update(fid, change, "resolved", by, "held: " + streamDetail(url, probe));
    return require(fid);
}

QJsonObject CandidateDesk::setWebsite(std::int64_t fid, const std::string &url, const std::string &by)
{
    requireUnlinked(fid);
    if (!url.empty() && !isHttpAddress(url))
        throw ApiError(400, "'url' must be an http or https address");
    CandidateChange change;
    // An empty address is stored as well and clears the override, after which resolve() and link()
    // fall back to the seeded website.
    change.websiteOverride = url;
    m_candidates.update(fid, change, url.empty() ? "website cleared" : "website set", by, url);
    return require(fid);
}

// Unlike resolve(), a failed probe here changes no candidate field and counts no attempt: the
// refusal is logged and the caller gets the error, since an admin is waiting for the answer. An
// ApiError thrown by the probe itself passes straight through, without a log entry.
QJsonObject CandidateDesk::setStream(std::int64_t fid, const std::string &url, const std::string &by)
{
    requireUnlinked(fid);
    if (!isHttpAddress(url))
        throw ApiError(400, "'url' must be an http or https stream address");
    const ProbeResult probe = m_probe.probe(url);
    if (!probe.ok()) {
        m_candidates.note(fid, "stream refused", by, url + ": " + probe.status + " " + probe.detail);
        throw ApiError(422, "the stream is not live: " + probe.status + (probe.detail.empty() ? "" : " (" + probe.detail + ")"));
    }
    CandidateChange change;
    change.streamUrl = url;
    change.codec = probe.codec;
    change.bitrate = probe.bitrate;
    change.icyName = probe.icyName;
    // The resolver value "admin" has a later effect: CandidateStore::seed leaves such a stream
    // address alone when it rewrites the seeded ones.
    change.resolver = "admin";
    m_candidates.update(fid, change, "stream set", by, streamDetail(url, probe));
    return link(fid, require(fid), probe, by, std::string());
}

QJsonObject CandidateDesk::promote(std::int64_t fid, const std::string &by)
{
    const QJsonObject candidate = require(fid);
    const std::string status = field(candidate, "status");
    // Stricter than requireUnlinked: new, unresolved and rejected candidates are turned away too,
    // because none of them has a stream waiting for review.
    if (status != "resolved")
        throw ApiError(409, "only held candidates can be added; this one is " + status);
    const std::string url = field(candidate, "stream_url");
    const ProbeResult probe = m_probe.probe(url);
    if (!probe.ok()) {
        // The refusal is logged without a status change, so the candidate stays held and can be
        // tried again.
        m_candidates.note(fid, "add refused", by, url + ": " + probe.status + " " + probe.detail);
        throw ApiError(409, "the stream is not live any more: " + probe.status
                                + (probe.detail.empty() ? "" : " (" + probe.detail + ")"));
    }
    return link(fid, candidate, probe, by, std::string());
}

} // namespace wavelorn::devservice
