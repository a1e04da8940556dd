/*
 * Declares a client whose calls are coroutines: each builds a URL, awaits the answer and returns
 * decoded data or raises. Arguments are taken by value because a coroutine keeps its own copies
 * while suspended, whereas a reference could dangle. The object itself is not copied, so it must
 * outlive the tasks it has started. The private helpers carry the shared steps of addressing,
 * sending, checking and decoding.
 */
#pragma once

#include "admin/admin_records.h"
#include "api/api_base.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

// The catalogue administration under /api/admin. Every request carries the access token;
// administrators only (the service answers 403 to anyone else).
class AdminApi : public ApiBase
{
public:
    // Passed to the base in the constructor; the three longer limits below are given with single
    // requests.
    static constexpr Duration requestLimit = std::chrono::seconds(30);
    // Eight times the usual limit, for the one call that resolves a candidate.
    static constexpr Duration resolveLimit = std::chrono::seconds(240);
    static constexpr Duration bulkLimit = std::chrono::seconds(120);
    static constexpr Duration promoteStationLimit = std::chrono::seconds(60);

    AdminApi(QString baseUrl, std::shared_ptr<HttpClient> client);

    // Raises AdminApiException with the body's "error" text, else "HTTP {status}".
    static void checkAdmin(const HttpResponse &response);

    // False for 401 and 403 only; other failures are raised, so callers must not read them as
    // "no".
    QCoro::Task<bool> isAdmin() const;
    QCoro::Task<QJsonObject> overview() const;
    QCoro::Task<QJsonObject> configDoc() const;
    // force saves a minimum version above every client the service has seen (the administrator confirmed it).
    QCoro::Task<QJsonObject> putConfigDoc(QJsonObject doc, bool force = false) const;

    // An empty q is left out of the query; status is sent even when empty.
    QCoro::Task<QList<StationCandidate>> listCandidates(int limit, int offset, QString q, QString status) const;
    QCoro::Task<QList<CandidateStat>> candidateStats() const;
    QCoro::Task<QList<CandidateLogEntry>> candidateLog(qint64 fid) const;
    QCoro::Task<StationCandidate> rejectCandidate(qint64 fid, QString notes) const;
    QCoro::Task<StationCandidate> resolveCandidate(qint64 fid) const;
    // None is sent as null and clears the override, which an empty text does not stand for.
    QCoro::Task<StationCandidate> setCandidateWebsite(qint64 fid, std::optional<QString> url) const;
    QCoro::Task<StationCandidate> setCandidateStream(qint64 fid, QString url) const;
    QCoro::Task<StationCandidate> promoteCandidate(qint64 fid) const;
    QCoro::Task<BulkResult> bulkCandidates(QString action, QList<qint64> fids, QString notes) const;

    QCoro::Task<QList<DupGroup>> listDups(QString klass, int limit, int offset, QString q, QString status) const;
    QCoro::Task<QList<DupStat>> dupStats() const;
    QCoro::Task<QList<QJsonObject>> dupMembers(qint64 id) const;
    // A canonical of none and an empty exclude list are both left out of the request.
    QCoro::Task<DupGroup> confirmDup(qint64 id, std::optional<QString> canonical, QStringList exclude) const;
    QCoro::Task<DupGroup> rejectDup(qint64 id, QString notes) const;
    QCoro::Task<DupGroup> undoDup(qint64 id) const;
    QCoro::Task<> adopt(QString uuid, QStringList fields, QString from) const;

    QCoro::Task<QList<QJsonObject>> listStations(QString list, int limit, int offset) const;
    QCoro::Task<QList<QJsonObject>> searchAllStations(QString q, int limit, int offset) const;
    QCoro::Task<QJsonObject> inspector(QString uuid) const;
    QCoro::Task<QJsonObject> putOverride(QString uuid, QJsonObject fields) const;
    QCoro::Task<QJsonObject> deleteOverride(QString uuid) const;
    QCoro::Task<QJsonObject> promoteUserStation(QString uuid) const;
    QCoro::Task<> unpromoteUserStation(QString uuid) const;

private:
    QUrl adminUri(const QString &path, const std::optional<QueryMap> &query = std::nullopt) const;
    // A body of none sends nothing, an empty object is sent as one; "GET" uses neither body nor
    // limit.
    QCoro::Task<QJsonObject> objectCall(QByteArray method, QUrl url, std::optional<QJsonObject> body,
                                        std::optional<Duration> limit = std::nullopt) const;
    // Checks the status first, then parses; a blank body gives an empty object.
    static QJsonObject objectOf(const HttpResponse &response);
    QCoro::Task<StationCandidate> candidateCall(QByteArray method, QString path, QJsonObject body,
                                                std::optional<Duration> limit = std::nullopt) const;
    QCoro::Task<DupGroup> dupCall(qint64 id, QString action, QJsonObject body) const;
};

} // namespace wavelorn
