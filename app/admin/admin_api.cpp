/*
 * Builds the requests under /api/admin, awaits them and turns the JSON answers into records or raw
 * objects. Calls answered by one object run through objectCall, which sends and then has objectOf
 * check the status and parse the body; candidateCall and dupCall sit on top of it and decode one
 * record. Lists use get and decodeList directly, because objectCall handles only a single object.
 * Calls without a useful answer send, run checkAdmin and drop the body. The object keeps no state
 * of its own here, so no call depends on an earlier one.
 */
#include "admin/admin_api.h"

namespace wavelorn {

namespace {

// Gives a path relative to /api/admin, to which callers append the action: 42 becomes
// "/candidates/42", and rejectCandidate makes "/candidates/42/reject" of it.
QString fidPath(qint64 fid)
{
    return QStringLiteral("/candidates/") + QString::number(fid);
}

// Starts the query of the paged calls; callers insert their filters into the returned map. Neither
// number is range-checked, so a negative one is sent as it is.
QueryMap page(int limit, int offset)
{
    return {{QStringLiteral("limit"), QString::number(limit)}, {QStringLiteral("offset"), QString::number(offset)}};
}

// The decoder returns its argument unchanged, so rows stay raw JSON for answers that have no
// record type here.
QList<QJsonObject> objectList(const HttpResponse &response)
{
    return ApiBase::decodeList(response, [](const QJsonObject &o) { return o; });
}

} // namespace

// Hands requestLimit to the base as the limit of this client; slower calls pass a longer one with
// the request.
AdminApi::AdminApi(QString baseUrl, std::shared_ptr<HttpClient> client)
    : ApiBase(std::move(baseUrl), std::move(client), requestLimit)
{
}

// Returns quietly on success, so it can stand before any decoding. A 403 with {"error":
// "forbidden"} raises status 403 with "forbidden"; a 502 with an HTML page does not parse, leaves
// a null document and raises "HTTP 502".
void AdminApi::checkAdmin(const HttpResponse &response)
{
    if (response.isSuccess())
        return;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    const QJsonValue error = document.isObject() ? document.object().value(QLatin1String("error")) : QJsonValue();
    // An empty text counts as missing, so the exception never carries an empty message.
    if (error.isString() && !error.toString().isEmpty())
        throw AdminApiException(response.status, error.toString());
    throw AdminApiException(response.status, QStringLiteral("HTTP %1").arg(response.status));
}

// The prefix is joined as plain text, so path must begin with a slash. Variable text in it has to
// go through pathSegment first, as the station calls do with their uuid.
QUrl AdminApi::adminUri(const QString &path, const std::optional<QueryMap> &query) const
{
    return uri(QStringLiteral("/api/admin") + path, query);
}

// The shared route of the calls answered by one JSON object. For "GET" the body and the limit are
// not used; every other method passes both on to send.
QCoro::Task<QJsonObject> AdminApi::objectCall(QByteArray method, QUrl url, std::optional<QJsonObject> body,
                                              std::optional<Duration> limit) const
{
    // Every awaited call initialises a variable of its own, with named arguments: g++ 12
    // destroys temporaries of an awaited expression (or the target of an assignment) twice.
    if (method == "GET") {
        const HttpResponse response = co_await get(url);
        co_return objectOf(response);
    }
    std::optional<QString> text;
    // None sends no body at all, as deleteOverride wants, whereas an empty object is still
    // serialised and sent, as promoteCandidate does.
    if (body)
        text = jsonBody(*body);
    const HttpResponse response = co_await send(method, url, text, limit);
    co_return objectOf(response);
}

// The status is checked before the body is read, so a refusal raises the server's message and not
// a parse error. A blank body on success gives an empty object without reaching parseObject;
// record callers then decode from that empty object.
QJsonObject AdminApi::objectOf(const HttpResponse &response)
{
    checkAdmin(response);
    return response.body.trimmed().isEmpty() ? QJsonObject() : parseObject(response.body);
}

QCoro::Task<bool> AdminApi::isAdmin() const
{
    const QUrl url = adminUri(QStringLiteral("/me"));
    const HttpResponse response = co_await get(url);
    // Tested before check, because these two statuses are an answer to the question and not a
    // failure. False therefore means refused, while a server error such as 500 goes on to check.
    if (response.status == 401 || response.status == 403)
        co_return false;
    check(response);
    co_return true;
}

QCoro::Task<QJsonObject> AdminApi::overview() const
{
    const QUrl url = adminUri(QStringLiteral("/overview"));
    co_return co_await objectCall("GET", url, std::nullopt);
}

QCoro::Task<QJsonObject> AdminApi::configDoc() const
{
    const QUrl url = adminUri(QStringLiteral("/config"));
    co_return co_await objectCall("GET", url, std::nullopt);
}

QCoro::Task<QJsonObject> AdminApi::putConfigDoc(QJsonObject doc, bool force) const
{
    // Without force the parameter is left out altogether; "force=false" is never sent.
    const QUrl url = force ? adminUri(QStringLiteral("/config"), QueryMap{{QStringLiteral("force"), QStringLiteral("true")}})
                           : adminUri(QStringLiteral("/config"));
    co_return co_await objectCall("PUT", url, doc);
}

QCoro::Task<QList<StationCandidate>> AdminApi::listCandidates(int limit, int offset, QString q, QString status) const
{
    // The status filter is sent even when empty, while an empty search text is left out. With
    // limit 50, offset 100, status "new" and no text, the query holds limit, offset and status
    // only.
    QueryMap query = page(limit, offset);
    query.insert(QStringLiteral("status"), status);
    if (!q.isEmpty())
        query.insert(QStringLiteral("q"), q);
    const QUrl url = adminUri(QStringLiteral("/candidates"), query);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &StationCandidate::fromJson);
}

QCoro::Task<QList<CandidateStat>> AdminApi::candidateStats() const
{
    const QUrl url = adminUri(QStringLiteral("/candidates/stats"));
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &CandidateStat::fromJson);
}

QCoro::Task<QList<CandidateLogEntry>> AdminApi::candidateLog(qint64 fid) const
{
    const QUrl url = adminUri(fidPath(fid) + QStringLiteral("/log"));
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &CandidateLogEntry::fromJson);
}

// Shared by the calls that change one candidate and get the changed record back. The path is
// relative to /api/admin, and a limit of none leaves the choice to send.
QCoro::Task<StationCandidate> AdminApi::candidateCall(QByteArray method, QString path, QJsonObject body,
                                                      std::optional<Duration> limit) const
{
    const QUrl url = adminUri(path);
    co_return StationCandidate::fromJson(co_await objectCall(method, url, body, limit));
}

QCoro::Task<StationCandidate> AdminApi::rejectCandidate(qint64 fid, QString notes) const
{
    // Without notes the body is still an empty object, not a missing body.
    QJsonObject body;
    if (!notes.isEmpty())
        body.insert(QStringLiteral("notes"), notes);
    co_return co_await candidateCall("POST", fidPath(fid) + QStringLiteral("/reject"), body);
}

// Waits up to resolveLimit, 240 seconds, instead of the 30 that the other candidate actions work
// with.
QCoro::Task<StationCandidate> AdminApi::resolveCandidate(qint64 fid) const
{
    co_return co_await candidateCall("POST", fidPath(fid) + QStringLiteral("/resolve"), QJsonObject(), resolveLimit);
}

QCoro::Task<StationCandidate> AdminApi::setCandidateWebsite(qint64 fid, std::optional<QString> url) const
{
    // No text clears the override: the service then goes back to Wikidata's website.
    const QJsonObject body{{QStringLiteral("url"), url ? QJsonValue(*url) : QJsonValue(QJsonValue::Null)}};
    co_return co_await candidateCall("PUT", fidPath(fid) + QStringLiteral("/website"), body);
}

// Takes a plain text, so unlike setCandidateWebsite it has no way to send null.
QCoro::Task<StationCandidate> AdminApi::setCandidateStream(qint64 fid, QString url) const
{
    const QJsonObject body{{QStringLiteral("url"), url}};
    co_return co_await candidateCall("PUT", fidPath(fid) + QStringLiteral("/stream"), body);
}

QCoro::Task<StationCandidate> AdminApi::promoteCandidate(qint64 fid) const
{
    co_return co_await candidateCall("POST", fidPath(fid) + QStringLiteral("/promote"), QJsonObject());
}

QCoro::Task<BulkResult> AdminApi::bulkCandidates(QString action, QList<qint64> fids, QString notes) const
{
    // The ids go out in the given order with duplicates kept, and an empty list is sent as an
    // empty array.
    QJsonArray list;
    for (qint64 fid : fids)
        list.append(fid);
    QJsonObject body{{QStringLiteral("action"), action}, {QStringLiteral("fids"), list}};
    if (!notes.isEmpty())
        body.insert(QStringLiteral("notes"), notes);
    const QUrl url = adminUri(QStringLiteral("/candidates/bulk"));
    co_return BulkResult::fromJson(co_await objectCall("POST", url, body, bulkLimit));
}

QCoro::Task<QList<DupGroup>> AdminApi::listDups(QString klass, int limit, int offset, QString q, QString status) const
{
    // Filters follow the rule of listCandidates, with "class" as a further key that is sent even
    // when empty.
    QueryMap query = page(limit, offset);
    query.insert(QStringLiteral("status"), status);
    query.insert(QStringLiteral("class"), klass);
    if (!q.isEmpty())
        query.insert(QStringLiteral("q"), q);
    const QUrl url = adminUri(QStringLiteral("/dups"), query);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &DupGroup::fromJson);
}

QCoro::Task<QList<DupStat>> AdminApi::dupStats() const
{
    const QUrl url = adminUri(QStringLiteral("/dups/stats"));
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &DupStat::fromJson);
}

QCoro::Task<QList<QJsonObject>> AdminApi::dupMembers(qint64 id) const
{
    const QUrl url = adminUri(QStringLiteral("/dups/%1/members").arg(id));
    const HttpResponse response = co_await get(url);
    co_return objectList(response);
}

// The path comes from two chained arg calls: the id fills %1 first, and as digits it cannot bring
// in a new place marker; the action then fills %2. Id 7 with "undo" gives "/dups/7/undo". The
// action is not escaped, so it must be a fixed word, as in the three callers below.
QCoro::Task<DupGroup> AdminApi::dupCall(qint64 id, QString action, QJsonObject body) const
{
    co_return DupGroup::fromJson(
        co_await objectCall("POST", adminUri(QStringLiteral("/dups/%1/%2").arg(id).arg(action)), body));
}

QCoro::Task<DupGroup> AdminApi::confirmDup(qint64 id, std::optional<QString> canonical, QStringList exclude) const
{
    QJsonObject body;
    // None leaves the key out, but a set empty text is sent. The exclude list is different: when
    // empty it is left out.
    if (canonical)
        body.insert(QStringLiteral("canonical"), *canonical);
    if (!exclude.isEmpty())
        body.insert(QStringLiteral("exclude"), QJsonArray::fromStringList(exclude));
    co_return co_await dupCall(id, QStringLiteral("confirm"), body);
}

QCoro::Task<DupGroup> AdminApi::rejectDup(qint64 id, QString notes) const
{
    QJsonObject body;
    if (!notes.isEmpty())
        body.insert(QStringLiteral("notes"), notes);
    co_return co_await dupCall(id, QStringLiteral("reject"), body);
}

QCoro::Task<DupGroup> AdminApi::undoDup(qint64 id) const
{
    co_return co_await dupCall(id, QStringLiteral("undo"), QJsonObject());
}

// Goes to send directly because nothing in the answer is used: a refusal raises, and a successful
// body is never parsed.
QCoro::Task<> AdminApi::adopt(QString uuid, QStringList fields, QString from) const
{
    const QJsonObject body{{QStringLiteral("from"), from}, {QStringLiteral("fields"), QJsonArray::fromStringList(fields)}};
    const QUrl url = adminUri(QStringLiteral("/stations/") + pathSegment(uuid) + QStringLiteral("/adopt"));
    const std::optional<QString> text = jsonBody(body);
    const HttpResponse response = co_await send("POST", url, text);
    checkAdmin(response);
}

// The list name takes the place in the path where inspector puts a uuid, and is escaped in the
// same way.
QCoro::Task<QList<QJsonObject>> AdminApi::listStations(QString list, int limit, int offset) const
{
    const QUrl url = adminUri(QStringLiteral("/stations/") + pathSegment(list), page(limit, offset));
    const HttpResponse response = co_await get(url);
    // Runs before decoding, so that a refusal raises AdminApiException with the server's text.
    checkAdmin(response);
    co_return objectList(response);
}

QCoro::Task<QList<QJsonObject>> AdminApi::searchAllStations(QString q, int limit, int offset) const
{
    QueryMap query = page(limit, offset);
    query.insert(QStringLiteral("q"), q);
    const QUrl url = adminUri(QStringLiteral("/stations/search"), query);
    const HttpResponse response = co_await get(url);
    checkAdmin(response);
    co_return objectList(response);
}

QCoro::Task<QJsonObject> AdminApi::inspector(QString uuid) const
{
    const QUrl url = adminUri(QStringLiteral("/stations/") + pathSegment(uuid));
    co_return co_await objectCall("GET", url, std::nullopt);
}

// Writes to the same address that deleteOverride deletes, so the two undo each other by method
// alone. The fields are sent exactly as given.
QCoro::Task<QJsonObject> AdminApi::putOverride(QString uuid, QJsonObject fields) const
{
    co_return co_await objectCall(
        "PUT", adminUri(QStringLiteral("/stations/") + pathSegment(uuid) + QStringLiteral("/override")), fields);
}

QCoro::Task<QJsonObject> AdminApi::deleteOverride(QString uuid) const
{
    co_return co_await objectCall(
        "DELETE", adminUri(QStringLiteral("/stations/") + pathSegment(uuid) + QStringLiteral("/override")), std::nullopt);
}

// Sends an empty object and allows promoteStationLimit, 60 seconds. The reverse step is a DELETE
// on this same address.
QCoro::Task<QJsonObject> AdminApi::promoteUserStation(QString uuid) const
{
    co_return co_await objectCall("POST",
                                  adminUri(QStringLiteral("/stations/") + pathSegment(uuid) + QStringLiteral("/promote")),
                                  QJsonObject(), promoteStationLimit);
}

// Succeeds without a value; the body of the answer is ignored, so callers have to load the station
// again to see its new state.
QCoro::Task<> AdminApi::unpromoteUserStation(QString uuid) const
{
    const QUrl url = adminUri(QStringLiteral("/stations/") + pathSegment(uuid) + QStringLiteral("/promote"));
    const HttpResponse response = co_await send("DELETE", url);
    checkAdmin(response);
}

} // namespace wavelorn
