// The recordings client against a scripted service: what each call sends, how answers and
// refusals are read, the audio addresses, the download and the streamed upload.
#include "account/auth_client.h"
#include "async_test.h"
#include "core/virtual_time.h"
#include "multipart_reader.h"
#include "recording/recordings_api.h"
#include "scripted_http_peer.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;
using Peer = ScriptedHttpPeer;

namespace {

// The smallest answer used here for a recording; its id and title are what the tests look for
// after decoding.
const QByteArray kRecordingJson = R"({"id":"r1","startedAt":"2027-01-01T10:00:00.000Z","trackTitle":"Take"})";

// Gives a JSON object as one line without spaces, so that it can be compared with the result
// column.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Runs one operation by name and sums its result up as text.
QCoro::Task<QString> runOperation(const RecordingsApi &api, QString operation)
{
    // The session token passed to every call. Because init also sets it as the bearer token, it is
    // expected in the Authorization header and not in the query.
    const QString s = u"tok"_s;
    const QStringList ids{u"r1"_s, u"r2"_s};
    RecordingScheduleTimes times;
    // Ten o'clock at an offset of one hour is 09:00 UTC, the time the schedule rows expect to be
    // sent.
    times.startsAt = QDateTime(QDate(2027, 1, 1), QTime(10, 0), Qt::OffsetFromUTC, 3600);
    // These 90.9 seconds must go out as durationS 90: the fraction is dropped, where rounding
    // would give 91.
    times.duration = Duration(90'900);
    times.repeatDays = 5;
    times.timeZone = u"Europe/Berlin"_s;
    if (operation == u"list") {
        const QList<Recording> all = co_await api.list(s);
        // value(0) yields a default recording for an empty list, so a wrong answer shows up as a
        // failed comparison instead of a crash.
        co_return QString::number(all.size()) + u':' + all.value(0).id;
    }
    if (operation == u"search") {
        const QList<RecordingSearchHit> hits = co_await api.search(s, u"a b&c"_s);
        co_return hits.value(0).id + u':' + hits.value(0).snippet;
    }
    if (operation.startsWith(u"bulk")) {
        RecordingBulkChange change;
        // The row name sets the flags. With "bulk no tags sends an empty set" none applies and the
        // change stays empty.
        change.deleteRecordings = operation == u"bulk delete";
        change.moveToRoot = operation == u"bulk to top level";
        // The delete case gets a folder on purpose: its expected body holds just the ids and
        // "delete", so deleting must win over any other change.
        if (operation == u"bulk folder and tags" || operation == u"bulk delete")
            change.folderId = u"f1"_s;
        // An empty tag list must leave addTags out of the body altogether, as the expected
        // "set":{} shows.
        change.addTags = operation == u"bulk folder and tags" ? QStringList{u"x"_s} : QStringList();
        co_return QString::number(co_await api.bulk(s, ids, change));
    }
    if (operation == u"folders") {
        const QList<RecordingFolder> folders = co_await api.listFolders(s);
        co_return QString::number(folders.size());
    }
    if (operation.startsWith(u"create folder")) {
        // No parent means the top level and must be sent as an explicit null, not left out.
        const std::optional<QString> parent = operation.endsWith(u"child") ? std::optional(u"p"_s) : std::nullopt;
        const RecordingFolder made = co_await api.createFolder(s, u"N"_s, parent);
        // A missing parent is written as "-", so it cannot be mistaken for an empty id.
        co_return made.id + u'|' + made.name + u'|' + made.parentId.value_or(u"-"_s);
    }
    if (operation.startsWith(u"update folder")) {
        // Each row fills a single field, which shows that untouched fields stay out of the PATCH
        // body.
        RecordingFolderChange change;
        if (operation.endsWith(u"name"))
            change.name = u"New"_s;
        change.moveToRoot = operation.endsWith(u"top level");
        if (operation.endsWith(u"parent"))
            change.parentId = u"p"_s;
        // The slash in this id must be escaped as f%2F1, otherwise it would split the path into a
        // further segment.
        const RecordingFolder made = co_await api.updateFolder(s, u"f/1"_s, change);
        co_return made.id;
    }
    // The flag decides what happens to the folder's contents: "contents" sends mode=delete, the
    // other row mode=lift.
    if (operation.startsWith(u"delete folder"))
        co_return QString::number(co_await api.deleteFolder(s, u"f1"_s, operation.endsWith(u"contents")));
    if (operation == u"schedules")
        co_return QString::number((co_await api.listSchedules(s)).size());
    // Schedules come back as plain JSON objects, so the whole answer is compared as text.
    if (operation == u"create schedule")
        co_return compact(co_await api.createSchedule(s, u"st"_s, times));
    if (operation == u"update schedule")
        co_return compact(co_await api.updateSchedule(s, u"sc1"_s, times));
    if (operation.startsWith(u"cancel"))
        co_return QString::number(co_await api.cancelSchedule(s, u"sc1"_s, operation.endsWith(u"series")));
    if (operation.startsWith(u"metadata")) {
        RecordingChange change;
        if (operation.endsWith(u"top level")) {
            // A folder is named together with the move to the top level; the expected body has
            // folderId null, so the move takes precedence.
            change.moveToRoot = true;
            change.folderId = u"ignored"_s;
            change.trackTitle = u"T"_s;
            // An empty list that is set differs from no list: it is sent as [] and clears the
            // tags.
            change.tags = QStringList();
        } else {
            change.folderId = u"f"_s;
            // A null string assigned here still counts as a change and is sent as "", which is how
            // a field is cleared.
            change.artist = QString();
        }
        co_return (co_await api.updateMetadata(s, u"r1"_s, change)).id;
    }
    if (operation == u"delete") {
        // The call has no result to sum up; the row checks the request and that the empty answer
        // is accepted.
        co_await api.remove(s, u"r1"_s);
        co_return QString();
    }
    if (operation == u"crop")
        co_return (co_await api.crop(s, u"r1"_s, 1.5, 10.25)).id;
    if (operation == u"waveform") {
        QStringList peaks;
        for (double peak : co_await api.waveform(s, u"r1"_s))
            peaks << QString::number(peak);
        co_return peaks.join(u',');
    }
    if (operation == u"signed url") {
        const SignedAudioUrl url = co_await api.signedAudioUrl(s, u"r1"_s);
        // The stream flag is written out as a word, so the row also pins down its value when the
        // answer does not mention it.
        co_return url.url + u'|' + url.contentType + u'|' + (url.stream ? u"stream"_s : u"file"_s);
    }
    // A misspelt operation name in a row ends here and fails the test, instead of passing without
    // sending anything.
    throw AppError(u"no such operation: "_s + operation);
}

QByteArray randomBytes(qsizetype size)
{
    // The bytes start uninitialised, and the loop below writes every one before the array is
    // returned.
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed yields the same bytes for the same size on every run, so a failure can be
    // repeated. Random values also include line breaks and zeros, which a text-minded multipart
    // writer would damage.
    QRandomGenerator generator(42);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

// Each test function and data row gets its own peer, client and folder from init, so request lists
// start empty and routes do not carry over.
class TestRecordingsApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The scheduler is lent to the client by reference, so it has to outlive the client.
    std::unique_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    std::shared_ptr<HttpClient> m_client;
    std::unique_ptr<RecordingsApi> m_api;

    // A staged take of that size and its recording, with a local path.
    Recording take(qsizetype size, QByteArray *content)
    {
        *content = randomBytes(size);
        // The space in the name makes the upload deal with a file name that is not a plain word.
        const QString path = m_dir->filePath(u"take 1.mp3"_s);
        QFile file(path);
        // A short write counts as a failure too, since the size recorded below must match the
        // file. The file is closed when this function returns, before anyone reads it.
        if (!file.open(QIODevice::WriteOnly) || file.write(*content) != size)
            qFatal("cannot write the take");
        // The recording is decoded from the shared JSON, so its id is r1 and uploads go to that
        // address; path and size are then added by hand.
        Recording r = Recording::fromJson(QJsonDocument::fromJson(kRecordingJson).object());
        r.filePath = path;
        r.fileSize = size;
        return r;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_scheduler = std::make_unique<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        // The peer must be listening before baseUrl is read, as the address depends on the port it
        // got.
        QVERIFY(m_peer->start());
        m_client = std::make_shared<QtHttpClient>(*m_scheduler);
        m_api = std::make_unique<RecordingsApi>(m_peer->baseUrl(), m_client);
        // With a bearer token set, the token travels in the Authorization header; audioAddresses
        // removes it to test the other way.
        m_api->setBearerToken(u"tok"_s);
    }
    void cleanup()
    {
        // Taken down in reverse order of creation: the API uses the client, and the client refers
        // to the scheduler.
        m_api.reset();
        m_client.reset();
        m_peer.reset();
        m_scheduler.reset();
        m_dir.reset();
    }

    void eachOperationSendsItsRequestAndReadsItsAnswer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request"); // method and target
        QTest::addColumn<QByteArray>("body");    // JSON sent; empty for none
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        // Both schedule rows expect these fields; they follow from the times in runOperation,
        // converted to UTC and whole seconds.
        const QByteArray schedule = R"({"startsAt":"2027-01-01T09:00:00.000Z","durationS":90,"repeatDays":5,)"
                                    R"("timeZone":"Europe/Berlin"})";
        // The operation name serves as the row's label as well, so a failure names the branch of
        // runOperation that was taken.
        const auto row = [](const char *operation, const char *request, const QByteArray &body,
                            const QByteArray &answer, const char *result) {
            QTest::newRow(operation) << QString::fromUtf8(operation) << QByteArray(request) << body << answer
                                     << QString::fromUtf8(result);
        };
        row("list", "GET /api/recordings", {}, "[" + kRecordingJson + "]", "1:r1");
        // The query text "a b&c" must arrive as a%20b%26c; an unescaped ampersand would end the
        // parameter after "a b".
        row("search", "GET /api/recordings/search?q=a%20b%26c", {}, R"([{"id":"h1","snippet":"sn","matchedIn":"t"}])",
            "h1:sn");
        row("bulk to top level", "POST /api/recordings/bulk", R"({"ids":["r1","r2"],"set":{"folderId":null}})",
            R"({"applied":2})", "2");
        // The answer lacks "applied", which is read as a count of 0 and not as an error.
        row("bulk folder and tags", "POST /api/recordings/bulk",
            R"({"ids":["r1","r2"],"set":{"folderId":"f1","addTags":["x"]}})", "{}", "0");
        row("bulk no tags sends an empty set", "POST /api/recordings/bulk", R"({"ids":["r1","r2"],"set":{}})",
            R"({"applied":1})", "1");
        row("bulk delete", "POST /api/recordings/bulk", R"({"ids":["r1","r2"],"delete":true})", R"({"applied":2})",
            "2");
        // The second folder has no name and must still be accepted.
        row("folders", "GET /api/recordings/folders", {}, R"([{"id":"f1","name":"A"},{"id":"f2","parentId":"f1"}])",
            "2");
        row("create folder at top level", "POST /api/recordings/folders", R"({"name":"N","parentId":null})",
            R"({"id":"f9","name":"N"})", "f9|N|-");
        row("create folder child", "POST /api/recordings/folders", R"({"name":"N","parentId":"p"})",
            R"({"id":"f9","name":"N","parentId":"p"})", "f9|N|p");
        row("update folder name", "PATCH /api/recordings/folders/f%2F1", R"({"name":"New"})", R"({"id":"f/1"})",
            "f/1");
        row("update folder to top level", "PATCH /api/recordings/folders/f%2F1", R"({"parentId":null})",
            R"({"id":"f/1"})", "f/1");
        row("update folder parent", "PATCH /api/recordings/folders/f%2F1", R"({"parentId":"p"})", R"({"id":"f/1"})",
            "f/1");
        row("delete folder contents", "DELETE /api/recordings/folders/f1?mode=delete", {},
            R"({"deletedRecordings":4})", "4");
        // An empty answer body is valid for a delete and counts as 0 deleted recordings.
        row("delete folder lift", "DELETE /api/recordings/folders/f1?mode=lift", {}, "", "0");
        row("schedules", "GET /api/recordings/schedules", {}, R"([{"id":"sc1"},{"id":"sc2"}])", "2");
        // mid(1) drops the opening brace of the schedule, so its fields continue the object begun
        // with the station id.
        row("create schedule", "POST /api/recordings/schedules", R"({"stationuuid":"st",)" + schedule.mid(1),
            R"({"id":"sc1"})", R"({"id":"sc1"})");
        row("update schedule", "PATCH /api/recordings/schedules/sc1", schedule, R"({"id":"sc1"})",
            R"({"id":"sc1"})");
        // For a single date the series parameter is left out entirely, not sent as 0.
        row("cancel one", "DELETE /api/recordings/schedules/sc1", {}, "{}", "0");
        row("cancel series", "DELETE /api/recordings/schedules/sc1?series=1", {}, R"({"canceled":3})", "3");
        row("metadata to top level", "PATCH /api/recordings/r1", R"({"folderId":null,"trackTitle":"T","tags":[]})",
            kRecordingJson, "r1");
        row("metadata into a folder", "PATCH /api/recordings/r1", R"({"folderId":"f","artist":""})", kRecordingJson,
            "r1");
        row("delete", "DELETE /api/recordings/r1", {}, "", "");
        row("crop", "POST /api/recordings/r1/crop", R"({"startSec":1.5,"endSec":10.25})", kRecordingJson, "r1");
        // The whole number 1 has to be read as a peak just like 0.5. The bucket count is chosen by
        // the client, as the call does not pass one.
        row("waveform", "GET /api/recordings/r1/waveform?buckets=2000", {}, R"({"peaks":[0.5,1]})", "0.5,1");
        // The answer gives just the address, so the type falls back to audio/mpeg and the address
        // counts as a file, not a stream.
        row("signed url", "GET /api/recordings/r1/signed-url", {}, R"({"url":"http://x/a"})",
            "http://x/a|audio/mpeg|file");
    }
    void eachOperationSendsItsRequestAndReadsItsAnswer()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        // The peer answers whatever it is asked, so a wrong method or path shows up in the
        // comparison below and not as a 404.
        m_peer->fallback([answer](const Peer::Request &) { return Peer::Reply::json(200, answer); });
        QCOMPARE(await(runOperation(*m_api, operation)), result);

        // Exactly one request may go out; a retry or an extra lookup would fail here.
        QCOMPARE(m_peer->requests().size(), 1);
        const Peer::Request sent = m_peer->requests().constFirst();
        QCOMPARE(sent.method + ' ' + sent.target, request);
        QCOMPARE(sent.headers.value("Authorization"), std::optional<QByteArray>("Bearer tok"));
        if (body.isEmpty()) {
            QVERIFY(sent.body.isEmpty());
        } else {
            QCOMPARE(sent.headers.value("Content-Type"), std::optional<QByteArray>("application/json"));
            // Both sides are parsed first, so the order of keys and the spacing do not matter, but
            // a missing or additional key does.
            QCOMPARE(QJsonDocument::fromJson(sent.body), QJsonDocument::fromJson(body));
        }
    }

    void answersOfTheWrongShapeFail_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("a recording without id") << u"list"_s << QByteArray(R"([{"startedAt":"2027-01-01T10:00:00Z"}])");
        // A count sent as text is refused, although a count that is absent is read as 0 in the
        // rows above.
        QTest::newRow("a count of the wrong type") << u"bulk delete"_s << QByteArray(R"({"applied":"2"})");
        // One bad entry spoils the whole list: the valid peak before it is not returned.
        QTest::newRow("a peak not a number") << u"waveform"_s << QByteArray(R"({"peaks":[1,"x"]})");
        QTest::newRow("a signed address without url") << u"signed url"_s << QByteArray(R"({"stream":true})");
        QTest::newRow("not JSON") << u"crop"_s << QByteArray("<html>");
    }
    void answersOfTheWrongShapeFail()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        m_peer->fallback([answer](const Peer::Request &) { return Peer::Reply::json(200, answer); });
        // The status is 200 in each row, so the error must come from reading the answer, and it
        // must be a FormatError rather than an HttpError.
        QVERIFY_THROWS_EXCEPTION(FormatError, await(runOperation(*m_api, operation)));
    }

    void refusalsCarryTheServicesText_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Some calls report the status alone and others add the raw body; the row names say which,
        // and the expected text fixes the exact form.
        QTest::newRow("list: status only") << u"list"_s << 500 << u"HTTP 500"_s;
        QTest::newRow("bulk: with body") << u"bulk delete"_s << 409 << u"HTTP 409: {\"error\":\"refused\"}"_s;
        QTest::newRow("folder: with body") << u"create folder child"_s << 400 << u"HTTP 400: {\"error\":\"refused\"}"_s;
        QTest::newRow("schedule: with body") << u"cancel series"_s << 404 << u"HTTP 404: {\"error\":\"refused\"}"_s;
        QTest::newRow("metadata: status only") << u"metadata into a folder"_s << 404 << u"HTTP 404"_s;
        QTest::newRow("crop: status only") << u"crop"_s << 422 << u"HTTP 422"_s;
    }
    void refusalsCarryTheServicesText()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Every refusal has the same body, so differences between the messages come from the
        // client and not from the answer.
        m_peer->fallback(
            [status](const Peer::Request &) { return Peer::Reply::json(status, R"({"error":"refused"})"); });
        // start keeps the outcome instead of throwing, so both the error's type and its text can
        // be checked.
        const auto outcome = start(runOperation(*m_api, operation));
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->failedWith<HttpError>());
        QCOMPARE(outcome->errorMessage(), message);
    }

    void audioAddresses()
    {
        const QString base = m_peer->baseUrl();
        // The player's address carries the token even when requests carry it as a header.
        QCOMPARE(m_api->audioUrl(u"t+k&n"_s, u"r 1"_s).toString(QUrl::FullyEncoded),
                 base + u"/api/recordings/r%201/audio?session=t%2Bk%26n"_s);
        // audioUri leaves the token out, and its second argument adds the download parameter.
        QCOMPARE(m_api->audioUri(u"r1"_s).toString(), base + u"/api/recordings/r1/audio"_s);
        QCOMPARE(m_api->audioUri(u"r1"_s, true).toString(), base + u"/api/recordings/r1/audio?download=1"_s);
        // An id of ".." would climb out of the recordings path once the address is normalised, so
        // it is refused before any address is built.
        QVERIFY_THROWS_EXCEPTION(FormatError, m_api->audioUri(u".."_s));

        // Without a bearer token every call names the session in its query.
        m_api->setBearerToken(std::nullopt);
        m_peer->fallback([](const Peer::Request &) { return Peer::Reply::json(200, "[]"); });
        await(m_api->list(u"tok"_s));
        QCOMPARE(m_peer->requests().constLast().target, QByteArray("/api/recordings?session=tok"));
        QVERIFY(!m_peer->requests().constLast().headers.contains("Authorization"));
    }

    void aDownloadStreamsWithItsNameAndLength()
    {
        const QByteArray audio = randomBytes(70000);
        // The route is registered without a query, yet it answers the request that carries
        // ?download=1.
        m_peer->route("GET", u"/api/recordings/r1/audio"_s, [audio](const Peer::Request &) {
            Peer::Reply reply = Peer::Reply::text(200, audio, "audio/mpeg");
            reply.headers.set("Content-Disposition", R"(attachment; filename="Take one.mp3")");
            return reply;
        });
        RecordingDownload download = await(m_api->openDownload(u"tok"_s, u"r1"_s));
        QCOMPARE(m_peer->requests().constFirst().target, QByteArray("/api/recordings/r1/audio?download=1"));
        // The name is taken from the Content-Disposition header, without its quotes.
        QCOMPARE(download.filename, std::optional<QString>(u"Take one.mp3"_s));
        QCOMPARE(download.length, std::optional<qint64>(audio.size()));
        // The body is a stream that the caller reads; reading it to the end must give back all
        // 70000 bytes.
        QVERIFY(await(download.body->readAll()) == audio);

        // This reply has no Content-Disposition, so the name must stay unset, while the length is
        // still known to be 1.
        m_peer->route("GET", u"/api/recordings/r2/audio"_s, Peer::Reply::text(200, "x"));
        download = await(m_api->openDownload(u"tok"_s, u"r2"_s));
        QVERIFY(!download.filename);
        QCOMPARE(download.length, std::optional<qint64>(1));
        // Lets go of the unread body before the next request is made.
        download.body.reset();

        // No route exists for this id, so the peer's own 404 is what the client has to report.
        const auto refused = start(m_api->openDownload(u"tok"_s, u"gone"_s));
        QTRY_VERIFY(refused->done);
        QCOMPARE(refused->errorMessage(), u"HTTP 404"_s);
    }

    void anUploadSendsTheMetadataAndTheFileAsParts()
    {
        QByteArray content;
        // At 300 KiB, or 307200 bytes, the file is large enough to make the upload's progress
        // worth following.
        Recording recording = take(300 * 1024, &content);
        recording.folderId = u"f1"_s;
        m_peer->route("PUT", u"/api/recordings/r1"_s, Peer::Reply::json(200, kRecordingJson));
        QList<qint64> progress;
        // The file name is passed separately from the path, and it is the name that has to appear
        // in the audio part.
        const Recording stored = await(m_api->uploadStream(u"tok"_s, recording, *recording.filePath, u"take 1.mp3"_s,
                                                           [&progress](qint64 sent) { progress << sent; }));
        QCOMPARE(stored.trackTitle, u"Take"_s);

        const Peer::Request sent = m_peer->requests().constFirst();
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.headers.value("Authorization"), std::optional<QByteArray>("Bearer tok"));
        // The length announced must cover the whole multipart body, boundaries and part headers
        // included, not just the audio.
        QCOMPARE(sent.headers.value("Content-Length"), std::optional<QByteArray>(QByteArray::number(sent.body.size())));
        const QByteArray contentType = sent.headers.value("Content-Type").value_or(QByteArray());
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType.constData());
        // The boundary is taken from the header, so header and body must agree for the parts to be
        // found at all.
        const auto parts = readMultipart(contentType, sent.body);
        QVERIFY(parts);
        QCOMPARE(parts->size(), 2);
        QCOMPARE(parts->at(0).name(), QByteArray("metadata"));
        const QJsonObject metadata = QJsonDocument::fromJson(parts->at(0).data).object();
        // The metadata part must equal the upload form of toJson, folder included; the check after
        // it makes sure the local path stays on this machine.
        QCOMPARE(metadata, recording.toJson(true));
        QVERIFY(!metadata.contains(u"filePath"_s));
        QCOMPARE(parts->at(1).name(), QByteArray("audio"));
        QCOMPARE(parts->at(1).filename(), QByteArray("take 1.mp3"));
        QCOMPARE(parts->at(1).headers.value("content-type"), QByteArray("application/octet-stream"));
        QVERIFY(parts->at(1).data == content);
        QVERIFY(!progress.isEmpty());
        // Progress counts the bytes of the file alone, so the last report is 307200 and not the
        // larger size of the request body.
        QCOMPARE(progress.constLast(), qint64(content.size()));
        // Reports may repeat a value but must not go backwards, or a progress bar fed by them
        // would jump.
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    }

    void aRefusedUploadNamesTheServicesReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("the service's reason") << 413 << QByteArray(R"({"error":"too large"})") << u"too large"_s;
        // When the answer has no usable reason, the text falls back to the status. The next two
        // rows reach the same fallback with valid JSON whose "error" is a number, or which is not
        // an object.
        QTest::newRow("not JSON") << 413 << QByteArray("<html>too big</html>") << u"HTTP 413"_s;
        QTest::newRow("error not text") << 500 << QByteArray(R"({"error":5})") << u"HTTP 500"_s;
        QTest::newRow("a list") << 400 << QByteArray(R"(["error"])") << u"HTTP 400"_s;
    }
    void aRefusedUploadNamesTheServicesReason()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QByteArray content;
        const Recording recording = take(1000, &content);
        m_peer->route("PUT", u"/api/recordings/r1"_s, Peer::Reply::json(status, answer));
        try {
            // No progress callback is given here, so the call must also work without one.
            await(m_api->uploadStream(u"tok"_s, recording, *recording.filePath, u"take.mp3"_s));
            QFAIL("the upload did not fail");
        } catch (const UploadFailed &failed) {
            QCOMPARE(failed.status(), status);
            QCOMPARE(failed.error(), error);
            // For the first row the message reads "UploadFailed(413): too large".
            QCOMPARE(failed.message(), u"UploadFailed(%1): %2"_s.arg(status).arg(error));
        }
    }

    void aRefusedTokenSendsTheWholeFileAgain()
    {
        // The callbacks below capture this string by reference, so it is declared ahead of the
        // client that keeps them.
        QString current = u"old"_s;
        // The client asks the first callback for the current token and the second for a fresh one
        // after a refusal; the second also stores the new token, so later reads see it.
        auto auth = std::make_shared<AuthClient>(
            m_client, *m_scheduler, [&current]() { return std::optional<QString>(current); },
            [&current]() -> QCoro::Task<std::optional<QString>> {
                current = u"new"_s;
                co_return current;
            },
            []() {});
        // This API works through the authenticating client and is given no bearer token of its
        // own.
        RecordingsApi api(m_peer->baseUrl(), auth);
        // The route depends on the header alone: the old token gets a 401, the new one the stored
        // recording, so success proves that the token was renewed.
        m_peer->route("PUT", u"/api/recordings/r1"_s, [](const Peer::Request &request) {
            return request.headers.value("Authorization") == std::optional<QByteArray>("Bearer new")
                       ? Peer::Reply::json(200, kRecordingJson)
                       : Peer::Reply::json(401, R"({"error":"expired"})");
        });
        QByteArray content;
        const Recording recording = take(400 * 1024, &content);
        qint64 lastProgress = 0;
        await(api.uploadStream(u"old"_s, recording, *recording.filePath, u"take.mp3"_s,
                               [&lastProgress](qint64 sent) { lastProgress = sent; }));
        const QList<Peer::Request> sent = m_peer->requests();
        // One refused attempt and one accepted, with no further retry.
        QCOMPARE(sent.size(), 2);
        // Both requests must hold the full file. The first has already read it to the end, so the
        // second has to start again from the beginning.
        for (const Peer::Request &request : sent) {
            const auto parts = readMultipart(request.headers, request.body);
            QVERIFY(parts && parts->size() == 2);
            QVERIFY(parts->at(1).data == content);
        }
        // Progress starts over with the second attempt: it ends at 409600, the size of the file,
        // and not at twice that.
        QCOMPARE(lastProgress, qint64(content.size()));
    }
};

QTEST_GUILESS_MAIN(TestRecordingsApi)
#include "tst_recordings_api.moc"
