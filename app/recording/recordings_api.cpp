/*
 * Turns actions on recordings, folders and schedules into HTTP requests and decodes the answers. A
 * call builds its address with the session, adds a JSON body if it has one, waits for the answer,
 * checks it and converts it. Changes that answer with an object share sendForObject, and lists go
 * through decodeList. Download and upload fill in their own HttpRequest because their time limits
 * must not cover the whole transfer. Fields of the wrong type in an answer raise FormatError where
 * they are checked here.
 */
#include "recording/recordings_api.h"

#include "api/multipart_body.h"

#include <QRegularExpression>

namespace wavelorn {

namespace {

const QString kRecordingsPath = QStringLiteral("/api/recordings");

// Null moves to the top level.
QJsonValue nullableRecordingId(bool toRoot, const std::optional<QString> &id)
{
    // toRoot wins over an id. An absent id also gives null, so callers that mean "leave unchanged"
    // must omit the field instead of calling this.
    return !toRoot && id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

// Reads a count from an answer. A missing or null field counts as 0, which is also what the empty
// object from sendForObject gives.
int recordingCountField(const QJsonObject &answer, QLatin1String key)
{
    const QJsonValue value = answer.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    // toInt returns 0 for a number that is not whole or does not fit an int, so the comparison
    // catches both: 2.5 becomes 0, differs and throws, while 3 passes.
    if (!value.isDouble() || value.toDouble() != double(value.toInt()))
        throw FormatError(QStringLiteral("Field %1 is not a whole number").arg(key));
    return value.toInt();
}

// The part of the body that creating and updating a schedule share. All four fields are sent, so
// an update replaces the times as a whole.
QJsonObject recordingScheduleJson(const RecordingScheduleTimes &times)
{
    // Rounds down to whole seconds for a positive duration: 90.9 s is sent as 90.
    const qint64 wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(times.duration).count();
    return {{QStringLiteral("startsAt"), recordingTimeText(times.startsAt.toUTC())},
            {QStringLiteral("durationS"), double(wholeSeconds)},
            {QStringLiteral("repeatDays"), times.repeatDays},
            {QStringLiteral("timeZone"), times.timeZone}};
}

// Prefers the service's own reason. Given {"error": "too large"} it returns that text; for a body
// that is not JSON, not an object or has no string under error, it falls back to the status, such
// as "HTTP 413".
QString uploadRefusalText(const HttpResponse &response)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (parseError.error == QJsonParseError::NoError && document.isObject() && error.isString())
        return error.toString();
    return QStringLiteral("HTTP %1").arg(response.status);
}

} // namespace

// The base class is initialized before m_error, so the message is formatted while error still
// holds its text; only then is it moved.
UploadFailed::UploadFailed(int status, QString error)
    : HttpError(status, QStringLiteral("UploadFailed(%1): %2").arg(status).arg(error)), m_error(std::move(error))
{
}

RecordingsApi::RecordingsApi(QString baseUrl, std::shared_ptr<HttpClient> client)
    : ApiBase(std::move(baseUrl), std::move(client), requestLimit)
{
}

// Address of one recording, or of something below it. Only the id passes through pathSegment; the
// tail is appended as it stands and must bring its own leading slash.
QUrl RecordingsApi::recordingUrl(const QString &session, const QString &id, const QString &tail,
                                 const std::optional<QueryMap> &query) const
{
    return uri(kRecordingsPath + QLatin1Char('/') + pathSegment(id) + tail, query, session);
}

// Shared path for calls answered with a JSON object. The arguments are taken by value because the
// coroutine can suspend, and references to a caller's temporaries could dangle by then.
// includeBody is handed to check, which runs before any parsing so that a refusal is not reported
// as a format error.
QCoro::Task<QJsonObject> RecordingsApi::sendForObject(QByteArray method, QUrl url, std::optional<QJsonObject> body,
                                                      bool includeBody) const
{
    std::optional<QString> text;
    if (body)
        text = jsonBody(*body);
    const HttpResponse response = co_await send(std::move(method), std::move(url), std::move(text));
    check(response, includeBody);
    // A change answered with no content counts nothing.
    if (response.body.trimmed().isEmpty())
        co_return QJsonObject();
    co_return parseObject(response.body);
}

QCoro::Task<QList<Recording>> RecordingsApi::list(QString session) const
{
    const QUrl url = uri(kRecordingsPath, std::nullopt, session);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &Recording::fromJson);
}

QCoro::Task<QList<RecordingSearchHit>> RecordingsApi::search(QString session, QString q) const
{
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/search"), QueryMap{{QStringLiteral("q"), q}}, session);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &RecordingSearchHit::fromJson);
}

// Applies one change to many recordings and returns how many the service says it applied.
QCoro::Task<int> RecordingsApi::bulk(QString session, QStringList ids, RecordingBulkChange change) const
{
    QJsonObject body{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)}};
    // The body holds either "delete" or "set", not both, so a delete drops any folder or tag
    // change given with it.
    if (change.deleteRecordings) {
        body.insert(QStringLiteral("delete"), true);
    } else {
        QJsonObject set;
        // An untouched folder is left out; null would mean the top level. For example, moveToRoot
        // gives {"folderId": null}, and folderId "f1" alone gives {"folderId": "f1"}.
        if (change.moveToRoot || change.folderId)
            set.insert(QStringLiteral("folderId"), nullableRecordingId(change.moveToRoot, change.folderId));
        // An empty tag list adds nothing, so it is left out too.
        if (change.addTags && !change.addTags->isEmpty())
            set.insert(QStringLiteral("addTags"), QJsonArray::fromStringList(*change.addTags));
        body.insert(QStringLiteral("set"), set);
    }
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/bulk"), std::nullopt, session);
    const QJsonObject answer = co_await sendForObject("POST", url, body, true);
    co_return recordingCountField(answer, QLatin1String("applied"));
}

QCoro::Task<QList<RecordingFolder>> RecordingsApi::listFolders(QString session) const
{
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/folders"), std::nullopt, session);
    const HttpResponse response = co_await get(url);
    co_return decodeList(response, &RecordingFolder::fromJson);
}

QCoro::Task<RecordingFolder> RecordingsApi::createFolder(QString session, QString name,
                                                         std::optional<QString> parentId) const
{
    // parentId is sent even when absent, as null, which creates the folder at the top level.
    // updateFolder differs: there an absent parent is omitted and the folder stays where it is.
    const QJsonObject body{{QStringLiteral("name"), name},
                           {QStringLiteral("parentId"), nullableRecordingId(false, parentId)}};
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/folders"), std::nullopt, session);
    const QJsonObject answer = co_await sendForObject("POST", url, body, true);
    co_return RecordingFolder::fromJson(answer);
}

QCoro::Task<RecordingFolder> RecordingsApi::updateFolder(QString session, QString id,
                                                         RecordingFolderChange change) const
{
    QJsonObject body;
    if (change.name)
        body.insert(QStringLiteral("name"), *change.name);
    // With both set, moveToRoot wins and null is sent.
    if (change.moveToRoot || change.parentId)
        body.insert(QStringLiteral("parentId"), nullableRecordingId(change.moveToRoot, change.parentId));
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/folders/") + pathSegment(id), std::nullopt, session);
    const QJsonObject answer = co_await sendForObject("PATCH", url, body, true);
    co_return RecordingFolder::fromJson(answer);
}

// Deletes a folder and returns the number of recordings deleted with it. The mode is "delete" when
// the contents go too and "lift" otherwise; an answer without the count gives 0.
QCoro::Task<int> RecordingsApi::deleteFolder(QString session, QString id, bool deleteContents) const
{
    const QueryMap query{{QStringLiteral("mode"), deleteContents ? QStringLiteral("delete") : QStringLiteral("lift")}};
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/folders/") + pathSegment(id), query, session);
    const QJsonObject answer = co_await sendForObject("DELETE", url, std::nullopt, true);
    co_return recordingCountField(answer, QLatin1String("deletedRecordings"));
}

QCoro::Task<QList<QJsonObject>> RecordingsApi::listSchedules(QString session) const
{
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/schedules"), std::nullopt, session);
    const HttpResponse response = co_await get(url);
    // The objects are passed on undecoded, so callers interpret the fields themselves.
    co_return decodeList(response, [](const QJsonObject &object) { return object; });
}

// The station is added only here; updateSchedule sends times alone, so it cannot move a schedule
// to another station.
QCoro::Task<QJsonObject> RecordingsApi::createSchedule(QString session, QString stationuuid,
                                                       RecordingScheduleTimes times) const
{
    QJsonObject body = recordingScheduleJson(times);
    body.insert(QStringLiteral("stationuuid"), stationuuid);
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/schedules"), std::nullopt, session);
    co_return co_await sendForObject("POST", url, body, true);
}

QCoro::Task<QJsonObject> RecordingsApi::updateSchedule(QString session, QString id, RecordingScheduleTimes times) const
{
    const QJsonObject body = recordingScheduleJson(times);
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/schedules/") + pathSegment(id), std::nullopt, session);
    co_return co_await sendForObject("PATCH", url, body, true);
}

QCoro::Task<int> RecordingsApi::cancelSchedule(QString session, QString id, bool series) const
{
    std::optional<QueryMap> query;
    // Without series no query is sent at all, rather than series=0.
    if (series)
        query = QueryMap{{QStringLiteral("series"), QStringLiteral("1")}};
    const QUrl url = uri(kRecordingsPath + QStringLiteral("/schedules/") + pathSegment(id), query, session);
    const QJsonObject answer = co_await sendForObject("DELETE", url, std::nullopt, true);
    co_return recordingCountField(answer, QLatin1String("canceled"));
}

// Sends only the fields that were given and returns the recording as the service answers it.
QCoro::Task<Recording> RecordingsApi::updateMetadata(QString session, QString id, RecordingChange change) const
{
    QJsonObject body;
    if (change.moveToRoot || change.folderId)
        body.insert(QStringLiteral("folderId"), nullableRecordingId(change.moveToRoot, change.folderId));
    // Pairs each JSON key with a pointer to its optional, so one loop handles all five texts. The
    // pointers refer to change, which stays in the coroutine's frame. A new text field needs its
    // entry here.
    const std::pair<const char *, const std::optional<QString> *> texts[] = {
        {"trackTitle", &change.trackTitle}, {"artist", &change.artist},           {"album", &change.album},
        {"stationName", &change.stationName}, {"description", &change.description}};
    for (const auto &[key, value] : texts)
        if (*value)
            body.insert(QLatin1String(key), **value);
    // Unlike addTags in bulk, an empty list is sent here, as "tags": [].
    if (change.tags)
        body.insert(QStringLiteral("tags"), QJsonArray::fromStringList(*change.tags));
    const QUrl url = recordingUrl(session, id);
    const QJsonObject answer = co_await sendForObject("PATCH", url, body, false);
    co_return Recording::fromJson(answer);
}

// Uses send and check directly because nothing in the answer is needed beyond its status.
QCoro::Task<> RecordingsApi::remove(QString session, QString id) const
{
    const QUrl url = recordingUrl(session, id);
    const HttpResponse response = co_await send("DELETE", url);
    check(response);
}

QCoro::Task<Recording> RecordingsApi::crop(QString session, QString id, double startSec, double endSec) const
{
    // Both bounds go out as given, fractions included: 1.25 stays 1.25.
    const QJsonObject body{{QStringLiteral("startSec"), startSec}, {QStringLiteral("endSec"), endSec}};
    const QUrl url = recordingUrl(session, id, QStringLiteral("/crop"));
    const QJsonObject answer = co_await sendForObject("POST", url, body, false);
    co_return Recording::fromJson(answer);
}

// Asks for the peaks in 2000 buckets. A missing or null list gives an empty result, while one
// element that is not a number fails the whole call.
QCoro::Task<QList<double>> RecordingsApi::waveform(QString session, QString id) const
{
    const QueryMap query{{QStringLiteral("buckets"), QString::number(waveformBuckets)}};
    const QUrl url = recordingUrl(session, id, QStringLiteral("/waveform"), query);
    const HttpResponse response = co_await get(url);
    check(response);
    const QJsonValue peaks = parseObject(response.body).value(QLatin1String("peaks"));
    QList<double> out;
    if (peaks.isUndefined() || peaks.isNull())
        co_return out;
    if (!peaks.isArray())
        throw FormatError(QStringLiteral("Field peaks is not a list"));
    for (const QJsonValue &peak : peaks.toArray()) {
        if (!peak.isDouble())
            throw FormatError(QStringLiteral("Field peaks holds a value that is not a number"));
        out.append(peak.toDouble());
    }
    co_return out;
}

QCoro::Task<SignedAudioUrl> RecordingsApi::signedAudioUrl(QString session, QString id) const
{
    const QUrl url = recordingUrl(session, id, QStringLiteral("/signed-url"));
    const HttpResponse response = co_await get(url);
    check(response);
    const QJsonObject answer = parseObject(response.body);
    const QJsonValue address = answer.value(QLatin1String("url"));
    const QJsonValue type = answer.value(QLatin1String("contentType"));
    const QJsonValue stream = answer.value(QLatin1String("stream"));
    if (!address.isString())
        throw FormatError(QStringLiteral("Field url is missing"));
    // Only url is required. A missing or null contentType becomes "audio/mpeg" and a missing or
    // null stream becomes false, but a value of another type is refused instead of being replaced
    // by the default.
    const bool typeRight = type.isString() || type.isUndefined() || type.isNull();
    if (!typeRight || !(stream.isBool() || stream.isUndefined() || stream.isNull()))
        throw FormatError(QStringLiteral("The signed address has a field of the wrong type"));
    co_return SignedAudioUrl{address.toString(), type.isString() ? type.toString() : QStringLiteral("audio/mpeg"),
                             stream.toBool(false)};
}

QUrl RecordingsApi::audioUrl(const QString &session, const QString &id) const
{
    // The session is placed in the query by hand and not passed to uri as its session argument, so
    // the address works without request headers.
    return uri(kRecordingsPath + QLatin1Char('/') + pathSegment(id) + QStringLiteral("/audio"),
               QueryMap{{QStringLiteral("session"), session}});
}

// The same path without a session, so whoever uses it must supply the access token separately.
QUrl RecordingsApi::audioUri(const QString &id, bool download) const
{
    std::optional<QueryMap> query;
    if (download)
        query = QueryMap{{QStringLiteral("download"), QStringLiteral("1")}};
    return uri(kRecordingsPath + QLatin1Char('/') + pathSegment(id) + QStringLiteral("/audio"), query);
}

QCoro::Task<RecordingDownload> RecordingsApi::openDownload(QString session, QString id) const
{
    HttpRequest request;
    const QueryMap query{{QStringLiteral("download"), QStringLiteral("1")}};
    request.url = recordingUrl(session, id, QStringLiteral("/audio"), query);
    request.headers = headers();
    request.timeLimit = requestLimit;
    // The 30 seconds cover only the wait for the headers, so a long recording may take longer to
    // arrive.
    request.timeLimitScope = HttpRequest::TimeLimitScope::UntilHeaders;
    RecordingDownload download;
    download.body = client().open(request);
    co_await download.body->waitForHeaders();
    const int status = download.body->status();
    bool sized = false;
    // A missing Content-Length becomes an empty text, which fails to parse and leaves sized false.
    const qint64 length = download.body->headers().value("Content-Length").value_or(QByteArray()).toLongLong(&sized);
    if (status < 200 || status > 299) {
        // A short refusal is read to its end: aborting an answer that has already arrived makes
        // Qt report its error twice.
        if (sized && length <= 64 * 1024)
            co_await download.body->readAll();
        else
            download.body->abort();
        throw HttpError(status, QStringLiteral("HTTP %1").arg(status));
    }
    // Takes the quoted form only: attachment; filename="show.mp3" gives show.mp3. Without a match
    // filename stays empty and the caller has to choose a name.
    static const QRegularExpression filename(QStringLiteral("filename=\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    const QByteArray disposition = download.body->headers().value("Content-Disposition").value_or(QByteArray());
    if (const QRegularExpressionMatch match = filename.match(QString::fromUtf8(disposition)); match.hasMatch())
        download.filename = match.captured(1);
    if (sized && length >= 0)
        download.length = length;
    // The caller now owns the open stream and reads the audio from it.
    co_return download;
}

QCoro::Task<Recording> RecordingsApi::uploadStream(QString session, Recording recording, QString filePath,
                                                   QString filename, std::function<void(qint64)> onProgress) const
{
    MultipartBody body;
    body.addField(QStringLiteral("metadata"), QJsonDocument(recording.toJson(true)).toJson(QJsonDocument::Compact));
    body.addFile(QStringLiteral("audio"), filename, "application/octet-stream", filePath);
    HttpRequest request;
    request.method = "PUT";
    request.url = recordingUrl(session, recording.id);
    // Assigned before applyTo, because assigning the headers afterwards would replace any that the
    // body had set.
    request.headers = headers();
    body.applyTo(request);
    request.timeLimit = uploadPauseLimit;
    // Bounds each pause instead of the whole upload, so a large file on a slow line can finish as
    // long as bytes keep moving.
    request.timeLimitScope = HttpRequest::TimeLimitScope::IdleUntilHeaders;
    // sent counts the whole multipart body. With the file at offset 300 and 1000 bytes long, sent
    // 200 reports 0, 800 reports 500 and 1400 reports 1000. The lambda copies the two numbers, so
    // it does not depend on body.
    if (onProgress) {
        // Progress of the file itself, not of the part headers around it.
        request.onUploadProgress = [onProgress, offset = body.fileOffset(), size = body.fileSize()](qint64 sent) {
            onProgress(std::clamp<qint64>(sent - offset, 0, size));
        };
    }
    const HttpResponse response = co_await client().send(std::move(request));
    // Handled here rather than by check, so that callers can catch UploadFailed and read the
    // service's reason from error().
    if (!response.isSuccess())
        throw UploadFailed(response.status, uploadRefusalText(response));
    co_return Recording::fromJson(parseObject(response.body));
}

} // namespace wavelorn
