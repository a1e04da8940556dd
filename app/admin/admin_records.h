/*
 * Holds the value types of the admin area: station candidates, groups of duplicate stations, their
 * statistics, the result of bulk actions and the keys that identify paged lists. The static
 * fromJson functions fill the records, which compare member by member. What may be done with a
 * candidate or group is worked out from its status text whenever it is asked, so there is no
 * second flag to keep in step. The list keys also have an order, which must cover the same members
 * as their equality.
 */
#pragma once

#include "core/errors.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <tuple>
#include <optional>

namespace wavelorn {

// A refusal of the administration service, with the text its body gave ("error") or
// "HTTP {status}".
class AdminApiException : public HttpError
{
public:
    AdminApiException(int status, QString error) : HttpError(status, std::move(error)) {}
    // The text is stored once, as the message of the base class; this is another name for it.
    const QString &error() const noexcept { return message(); }
};

// Where the links of a candidate lead; both are settings.
struct CandidateSites
{
    // The link functions append a path that starts with "/", so a setting must not end with a
    // slash, or the address gets two.
    QString fccPublicFiles = QStringLiteral("https://publicfiles.fcc.gov");
    QString wikidata = QStringLiteral("https://www.wikidata.org");
};

// The kind is the word after "hint:" in a candidate's notes, and the link is the address after it,
// with closing punctuation removed.
struct CandidateHint
{
    QString kind;
    QString link;
    friend bool operator==(const CandidateHint &, const CandidateHint &) = default;
};

// A US station known from Wikidata with an FCC facility id, waiting for a stream.
struct StationCandidate
{
    qint64 fcc_facility_id = 0; // the fid
    QString wikidata_qid;
    // An optional without a value means unknown. Code that shows these fields must also expect
    // empty or blank text, as title() and place() do.
    std::optional<QString> callsign, frequency, owner, stream_url, notes;
    QString label;
    std::optional<QString> website, website_override, city, state, codec;
    QStringList formats;
    std::optional<QString> band, resolver, icy_name, stationuuid, station_name, station_source;
    // The same status that candidateStatusLabel() shows as "Not yet tried"; a default record can
    // therefore be rejected or resolved and is not held.
    QString status = QStringLiteral("new");
    qint64 attempts = 0;
    qint64 bitrate = 0;
    std::optional<QDateTime> next_attempt_at, seeded_at, resolved_at;
    // Has three states: listed, not listed, and no information, so test for a value before reading
    // it.
    std::optional<bool> station_listed;

    static StationCandidate fromJson(const QJsonObject &json);

    qint64 fid() const { return fcc_facility_id; }
    QString title() const;
    std::optional<QString> baseCall() const;
    QString place() const;
    QList<CandidateHint> hints() const;
    std::optional<QUrl> fccPublicFileLink(const CandidateSites &sites = {}) const;
    std::optional<QUrl> wikidataLink(const CandidateSites &sites = {}) const;
    // The candidate already has its catalogue station, newly added or found there, which rules out
    // both rejecting and resolving it. Every other status allows both, including "rejected" and
    // codes unknown here.
    bool linked() const { return status == QLatin1String("promoted") || status == QLatin1String("matched"); }
    bool canReject() const { return !linked(); }
    bool canResolve() const { return !linked(); }
    bool held() const { return status == QLatin1String("resolved"); }

    friend bool operator==(const StationCandidate &, const StationCandidate &) = default;
};

// The label of a candidate status (and of the "all" filter).
QString candidateStatusLabel(const QString &status);
// The filters in the order the screen offers them.
const QStringList &candidateStatusFilters();

struct CandidateLogEntry
{
    std::optional<QDateTime> at;
    QString event;
    QString actor;
    std::optional<QString> detail;
    static CandidateLogEntry fromJson(const QJsonObject &json);
    friend bool operator==(const CandidateLogEntry &, const CandidateLogEntry &) = default;
};

struct CandidateStat
{
    QString status;
    qint64 count = 0;
    static CandidateStat fromJson(const QJsonObject &json);
    friend bool operator==(const CandidateStat &, const CandidateStat &) = default;
};

// The outcome of one request about many candidates, split by id: those that succeeded, and those
// refused with their reasons. Both parts can be filled at once, so check failed even when ok is
// not empty.
struct BulkResult
{
    QList<qint64> ok;
    QMap<qint64, QString> failed;
    static BulkResult fromJson(const QJsonObject &json);
    friend bool operator==(const BulkResult &, const BulkResult &) = default;
};

// fromJson fills the members by position, so their order matters: swapping votes and bitrate, both
// qint64, would still compile but mix up the values.
struct DupMember
{
    QString stationuuid;
    QString name;
    qint64 votes = 0;
    qint64 bitrate = 0;
    QString url;
    static DupMember fromJson(const QJsonObject &json);
    friend bool operator==(const DupMember &, const DupMember &) = default;
};

// Catalogue stations that look like one.
struct DupGroup
{
    qint64 id = 0;
    QString klass; // "class": exact_url, exact_url_named or near_name
    QString canonical;
    QString status;
    std::optional<QDateTime> decided_at;
    std::optional<QString> notes;
    QList<DupMember> members;

    static DupGroup fromJson(const QJsonObject &json);
    bool pending() const { return status == QLatin1String("pending"); }
    // Both a merge confirmed by hand and an automatic one count, so callers need not tell them
    // apart.
    bool merged() const { return status == QLatin1String("confirmed") || status == QLatin1String("auto_merged"); }
    // A rejected or undone group can be confirmed again. A merged group cannot, nor can one whose
    // status is not named here.
    bool canConfirm() const
    {
        return pending() || status == QLatin1String("rejected") || status == QLatin1String("undone");
    }
    friend bool operator==(const DupGroup &, const DupGroup &) = default;
};

QString dupClassLabel(const QString &klass);

struct DupStat
{
    QString klass;
    QString status;
    qint64 groups = 0;
    static DupStat fromJson(const QJsonObject &json);
    friend bool operator==(const DupStat &, const DupStat &) = default;
};

// Identifies one paged list of candidates, so each pair of status and search text has its own. The
// order compares status first: ("new", "b") comes before ("resolved", "a"). A new member must also
// go into operator<, or keys differing only in it would count as the same in an ordered container.
struct CandidateQueueKey
{
    QString status;
    QString search;
    friend bool operator==(const CandidateQueueKey &, const CandidateQueueKey &) = default;
    friend bool operator<(const CandidateQueueKey &a, const CandidateQueueKey &b)
    {
        return std::tie(a.status, a.search) < std::tie(b.status, b.search);
    }
};

// Follows the same rule as CandidateQueueKey, with the class compared first, then status and
// search text.
struct DupQueueKey
{
    QString klass;
    QString status;
    QString search;
    friend bool operator==(const DupQueueKey &, const DupQueueKey &) = default;
    friend bool operator<(const DupQueueKey &a, const DupQueueKey &b)
    {
        return std::tie(a.klass, a.status, a.search) < std::tie(b.klass, b.status, b.search);
    }
};

enum class AdminSection { Home, Dups, Candidates, Stations, Config };

} // namespace wavelorn
