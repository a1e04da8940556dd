/*
 * Drives a running service over HTTP through one shared fixture and checks how recordings are
 * uploaded, listed, played and refused. QtTest calls initTestCase first, then each test once per
 * row of the matching _data function, and cleanupTestCase last. Recordings stay on the service
 * from one test to the next, so tests use fresh ids and look only for those in the lists. Refusal
 * tests check the status and then what was left behind: the list, the files on disk and the count
 * of partial files, which must be back at 0 because a later test waits for an exact number.
 */
#include "recordings_fixture.h"

#include <QRandomGenerator>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

// Recording uploads: what is stored, and every limit and refusal on the way in.
class TestDevServiceRecordings : public QObject
{
    Q_OBJECT

    RecordingsFixture m_fx;

private Q_SLOTS:
    // Everything below needs the running service, even the _data functions, which read the
    // fixture's audio. If this fails, QtTest skips the tests.
    void initTestCase()
    {
        QVERIFY(m_fx.start());
    }

    // Runs after the last test, and any result but 0 from stopping the service fails the run.
    void cleanupTestCase()
    {
        QCOMPARE(m_fx.stop(), 0);
    }

    void anUploadIsStoredListedAndServedByteForByte()
    {
        // Sent in upper case and expected back in lower case, so one recording can't exist under
        // two spellings of its id. Playback further down still asks with the upper-case form.
        const QString id = newRecordingId().toUpper();
        QJsonObject sent = recordingMetadata(QStringLiteral("Blue in Green"), QStringLiteral("2024-05-01T22:15:00.123456"));
        // The service has to ignore these three: the id comes from the path, the size from the
        // bytes received, and filePath must not show up in the answer's keys.
        sent.insert(QStringLiteral("id"), newRecordingId());
        sent.insert(QStringLiteral("filePath"), QStringLiteral("/home/ada/Music/take.mp3"));
        sent.insert(QStringLiteral("fileSize"), 1);
        // An hour ahead of UTC, so 23:45+01:00 is stored as 22:45Z, half an hour after the start.
        // The start carries no zone and is read as UTC, with .123456 cut to .123.
        sent.insert(QStringLiteral("endedAt"), QStringLiteral("2024-05-01T23:45:00+01:00"));
        // Tags are trimmed and compared without regard to case, and the first one wins: " jazz "
        // becomes "jazz", "Jazz" is dropped as its duplicate and "live" stays.
        sent.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral(" jazz "), QStringLiteral("Jazz"), QStringLiteral("live")});
        const HttpResponse r = m_fx.upload(id, recordingBody(encoded(sent), m_fx.mp3(), "blue in green.mp3"), m_fx.ada());
        QCOMPARE(r.status, 200);
        const QJsonObject got = jsonObject(r);
        QStringList keys = got.keys();
        keys.sort();
        // Compares the whole key set, so a field added to the answer fails here just as a missing
        // one does. Sorting makes the joined text independent of the order of the keys.
        QCOMPARE(keys.join(QLatin1Char(',')),
                 QStringLiteral("album,artist,bitrate,codec,description,endedAt,fileSize,folderId,id,originalFilename,source,"
                                "startedAt,stationName,stationuuid,streamContentType,tags,trackTitle"));
        QCOMPARE(got[QStringLiteral("id")].toString(), id.toLower());
        QCOMPARE(got[QStringLiteral("fileSize")].toInteger(), m_fx.mp3().size());
        QCOMPARE(got[QStringLiteral("startedAt")].toString(), QStringLiteral("2024-05-01T22:15:00.123Z"));
        QCOMPARE(got[QStringLiteral("endedAt")].toString(), QStringLiteral("2024-05-01T22:45:00.000Z"));
        QCOMPARE(got[QStringLiteral("tags")].toArray(), (QJsonArray{QStringLiteral("jazz"), QStringLiteral("live")}));
        QCOMPARE(got[QStringLiteral("originalFilename")].toString(), QStringLiteral("blue in green.mp3"));
        // Two kinds of empty: artist is an empty string, while folderId is a JSON null.
        QCOMPARE(got[QStringLiteral("artist")].toString(), QString());
        QVERIFY(got[QStringLiteral("folderId")].isNull());
        // These fields pass through untouched, so value and JSON type must equal what was sent.
        for (const char *key : {"stationName", "stationuuid", "trackTitle", "codec", "bitrate", "source", "streamContentType"})
            QCOMPARE(got[QLatin1String(key)], sent[QLatin1String(key)]);

        const QJsonArray listed = m_fx.list(m_fx.ada());
        QCOMPARE(idsOf(listed).count(id.toLower()), 1);
        // The list has to give the very object the upload answered with, not a shortened form.
        for (const QJsonValue &item : listed)
            if (item[QStringLiteral("id")] == got[QStringLiteral("id")])
                QCOMPARE(item.toObject(), got);
        const HttpResponse played = m_fx.audio(id, m_fx.ada());
        QCOMPARE(played.status, 200);
        QCOMPARE(played.body, m_fx.mp3());
        QCOMPARE(played.headers.value("Content-Type"), std::optional<QByteArray>("audio/mpeg"));
        QCOMPARE(played.headers.value("Accept-Ranges"), std::optional<QByteArray>("bytes"));
        // Exactly one file, named by the bare lower-case id. A leftover from the upload would make
        // the list longer.
        QCOMPARE(m_fx.filesOf(id.toLower()), QStringList{id.toLower()});
    }

    // A retry after a failure, or a second take, leaves one recording: the last one.
    void aRepeatedUploadReplacesTheRecording()
    {
        const QString id = newRecordingId();
        m_fx.stored(recordingMetadata(QStringLiteral("First take")), m_fx.ada(), m_fx.mp3(), id);
        // Twice the audio, so the size, the bytes played and the title can all tell the second
        // take from the first.
        const QByteArray longer = m_fx.mp3() + m_fx.mp3();
        const QJsonObject second = m_fx.stored(recordingMetadata(QStringLiteral("Second take")), m_fx.ada(), longer, id);
        QCOMPARE(second[QStringLiteral("fileSize")].toInteger(), longer.size());
        const QJsonArray listed = m_fx.list(m_fx.ada());
        QCOMPARE(idsOf(listed).count(id), 1);
        QCOMPARE(m_fx.audio(id, m_fx.ada()).body, longer);
        QCOMPARE(m_fx.filesOf(id), QStringList{id});
    }

    // Uploads in the order older, newer, oldest, which matches the expected order neither forwards
    // nor backwards, so sorting by arrival can't pass.
    void theListIsNewestFirst()
    {
        const auto startedAt = [this](const QString &time) {
            return m_fx.storedId(recordingMetadata(QStringLiteral("Ordered"), time), m_fx.ada());
        };
        const QString older = startedAt(QStringLiteral("2031-01-01T10:00:00Z"));
        // 12:00+01:00 is 11:00Z, an hour after the older one at 10:00Z. The next one has no zone
        // and counts as 09:00Z.
        const QString newer = startedAt(QStringLiteral("2031-01-01T12:00:00+01:00"));
        const QString oldest = startedAt(QStringLiteral("2031-01-01T09:00:00"));
        QStringList ids = idsOf(m_fx.list(m_fx.ada()));
        // Other tests leave recordings in the same list. Dropping them keeps the relative order of
        // these three, which is all that is compared.
        ids.removeIf([&](const QString &id) { return id != older && id != newer && id != oldest; });
        QCOMPARE(ids, (QStringList{newer, older, oldest}));
    }

    // The answer comes while the body is still due: a client sending 600 MB hears of the limit
    // before sending them.
    void anOversizedUploadIsRefusedBeforeItsBody_data()
    {
        QTest::addColumn<qint64>("declared"); // -1: chunked
        QTest::addColumn<qint64>("sent");     // body bytes sent before the answer is read
        QTest::addColumn<bool>("waits");      // for "100 Continue" before sending
        // Only 1000 of the 600,000,000 declared bytes are ever sent, so an answer can only come if
        // the service judges by the declared length.
        QTest::newRow("declared 600 MB") << 600LL * 1000 * 1000 << 1000LL << false;
        QTest::newRow("declared 600 MB, waiting for 100 Continue") << 600LL * 1000 * 1000 << 0LL << true;
        // With no declared length the service has to count what arrives, so this row really sends
        // 4 MiB. The 2 MiB recording in the next test is still accepted.
        QTest::newRow("chunked past the cap") << -1LL << 4LL * 1024 * 1024 << false;
    }

    void anOversizedUploadIsRefusedBeforeItsBody()
    {
        QFETCH(qint64, declared);
        QFETCH(qint64, sent);
        QFETCH(bool, waits);
        const QString id = newRecordingId();
        QByteArray body = recordingBody(encoded(recordingMetadata(QStringLiteral("Huge"))), m_fx.mp3());
        // Padding goes on after the closing boundary until there are at least as many bytes as the
        // row sends; body.left(sent) then cuts the exact amount.
        while (body.size() < sent)
            body += m_fx.mp3();
        QByteArray head = uploadHead(id, m_fx.ada(), declared);
        // The head ends with an empty line. Inserting two bytes before its end puts the new header
        // ahead of that final CRLF, so it still belongs to the head and not to the body.
        if (waits)
            head.insert(head.size() - 2, "Expect: 100-continue\r\n");
        RawConnection connection(m_fx.service().port());
        QVERIFY(connection.send(head));
        if (declared < 0)
            connection.sendChunked(body.left(sent), false); // may break off once refused
        else
            QVERIFY(connection.send(body.left(sent)));
        const RawResponse r = connection.read();
        QCOMPARE(r.status, 413);
        QVERIFY2(r.body.contains("\"error\""), r.body.constData());
        // The rest of the announced body was never read. On a connection kept open, those bytes
        // would be taken for the start of the next request, so the service has to close it.
        QVERIFY(connection.closedByPeer());
        // A refusal leaves nothing behind: no list entry, no partial file and no finished file.
        QVERIFY(!idsOf(m_fx.list(m_fx.ada())).contains(id));
        QCOMPARE(m_fx.partialFiles(), 0);
        QCOMPARE(m_fx.filesOf(id), QStringList());
    }

    // Only uploads get past 1 MiB; every other route keeps that cap, chunked bodies included.
    void theBodyCapIsOneMebibyteButForUploads_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("status");
        const QString id = newRecordingId();
        // All three bodies exceed 2 MiB, so only the route decides between 413 and 200. One
        // refused row declares its length and the other is chunked, which covers both ways of
        // measuring.
        QTest::newRow("a station of 2 MiB") << QByteArray("PUT") << QStringLiteral("/api/my-stations/") + id << false << 413;
        QTest::newRow("feedback of 2 MiB, chunked") << QByteArray("POST") << QStringLiteral("/api/feedback") << true << 413;
        QTest::newRow("a recording of 2 MiB") << QByteArray("PUT") << QStringLiteral("/api/recordings/") + id << false << 200;
    }

    void theBodyCapIsOneMebibyteButForUploads()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, chunked);
        QFETCH(int, status);
        QByteArray audioBytes;
        while (audioBytes.size() < 2 * 1024 * 1024)
            audioBytes += m_fx.mp3();
        // The path picks the body: a real multipart upload for recordings, one long JSON string
        // for the other routes.
        const bool recording = path.startsWith(QLatin1String("/api/recordings/"));
        const QByteArray body = recording ? recordingBody(encoded(recordingMetadata(QStringLiteral("Long"))), audioBytes)
                                          : "{\"message\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
        const QByteArray type = recording ? multipartType() : QByteArray("application/json");
        RawConnection connection(m_fx.service().port());
        QByteArray head = method + ' ' + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_fx.ada()
            + "\r\nContent-Type: " + type + "\r\n";
        // Exactly one of the two framing headers is sent. A chunked body must not declare a
        // length, and a plain one needs it so that the service knows where it ends.
        head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                        : "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "\r\n";
        QVERIFY(connection.send(head));
        if (chunked)
            connection.sendChunked(body, true);
        else
            QVERIFY(connection.send(body));
        const RawResponse r = connection.read();
        QCOMPARE(r.status, status);
        // The stored size counts the audio part alone, so it is smaller than the request body,
        // which also holds the metadata and the boundaries.
        if (recording)
            QCOMPARE(jsonObject(HttpResponse{r.status, {}, r.body, {}})[QStringLiteral("fileSize")].toInteger(), audioBytes.size());
        // A refused body must not upset the service: an ordinary request straight afterwards still
        // succeeds.
        QCOMPARE(m_fx.service().get(QStringLiteral("/api/recordings"), bearer(m_fx.ada())).status, 200);
    }

    void bytesThatAreNotAudioAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QByteArray noise(32 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same 32 KiB on every run. With fresh noise, some run might by
        // chance contain something that looks like audio, and the result would vary.
        QRandomGenerator seeded(20240501);
        for (char &c : noise)
            c = char(seeded.bounded(256));
        QTest::newRow("a web page") << QByteArray("<!DOCTYPE html>\n<html><head><title>Radio</title></head><body>Not audio</body></html>\n")
                                    << 415;
        // Over 40,000 bytes, so the refusal can't rest on the content merely being short.
        QTest::newRow("a long web page") << "<html><body>" + QByteArray(40000, 'p') + "</body></html>" << 415;
        QTest::newRow("plain text") << QByteArray("just some words that are not audio at all\n") << 415;
        QTest::newRow("random bytes") << noise << 415;
        // An empty audio part counts as a malformed request, 400, and not as an unsupported type,
        // 415.
        QTest::newRow("nothing") << QByteArray() << 400;
    }

    void bytesThatAreNotAudioAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        const QString id = newRecordingId();
        const HttpResponse r = m_fx.upload(id, recordingBody(encoded(recordingMetadata(QStringLiteral("Not audio"))), bytes), m_fx.ada());
        QCOMPARE(r.status, status);
        QVERIFY2(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty(), r.body.constData());
        QVERIFY(!idsOf(m_fx.list(m_fx.ada())).contains(id));
        QCOMPARE(m_fx.partialFiles(), 0);
        QCOMPARE(m_fx.filesOf(id), QStringList());
    }

    void malformedUploadsAreRefused_data()
    {
        QTest::addColumn<QString>("id"); // empty: a fresh one
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray type = multipartType();
        const QByteArray fine = encoded(recordingMetadata(QStringLiteral("Fine")));
        // Builds an upload that is fine but for one metadata field, so a refusal can be put down
        // to that field.
        const auto withField = [this](const char *key, const QJsonValue &value) {
            return recordingBody(encoded(with(recordingMetadata(QStringLiteral("x")), key, value)), m_fx.mp3());
        };
        // The two sound parts that the rows below leave out, repeat or cut short.
        const FormPart audioPart{"audio", QByteArray("a.mp3"), "application/octet-stream", m_fx.mp3()};
        const FormPart metadataPart{"metadata", std::nullopt, "application/json", fine};
        const QByteArray bare("multipart/form-data");
        QTest::newRow("no metadata part") << QString() << type << multipartBody({audioPart}) << 400;
        QTest::newRow("no audio part") << QString() << type << multipartBody({metadataPart}) << 400;
        QTest::newRow("two audio parts") << QString() << type << multipartBody({metadataPart, audioPart, audioPart}) << 400;
        QTest::newRow("no closing boundary") << QString() << type << multipartBody({metadataPart, audioPart}, false) << 400;
        // Valid audio as the raw request body is still refused, because the parts are what the
        // service reads.
        QTest::newRow("not multipart") << QString() << QByteArray("application/octet-stream") << m_fx.mp3() << 400;
        QTest::newRow("no boundary") << QString() << bare << recordingBody(fine, m_fx.mp3()) << 400;
        QTest::newRow("metadata not JSON") << QString() << type << recordingBody("{\"trackTitle\": ", m_fx.mp3()) << 400;
        QTest::newRow("metadata a list") << QString() << type << recordingBody("[1, 2]", m_fx.mp3()) << 400;
        // 70,000 characters in the description alone exceed the 65,536 bytes of 64 KiB, while the
        // audio stays small.
        QTest::newRow("metadata over 64 KiB") << QString() << type << withField("description", QString(70000, QLatin1Char('d')))
                                              << 400;
        QTest::newRow("no startedAt") << QString() << type << withField("startedAt", QJsonValue()) << 400;
        QTest::newRow("startedAt not a time") << QString() << type << withField("startedAt", QStringLiteral("yesterday")) << 400;
        // Counts on the default start from recordingMetadata being later than 20:00Z.
        QTest::newRow("endedAt before startedAt")
            << QString() << type << withField("endedAt", QStringLiteral("2024-05-01T20:00:00Z")) << 400;
        QTest::newRow("unknown source") << QString() << type << withField("source", QStringLiteral("radio")) << 400;
        QTest::newRow("bitrate as text") << QString() << type << withField("bitrate", QStringLiteral("128")) << 400;
        QTest::newRow("title not a text") << QString() << type << withField("trackTitle", 5) << 400;
        QTest::newRow("tags not a list") << QString() << type << withField("tags", QStringLiteral("jazz")) << 400;
        // A fresh UUID is well formed but names no folder, so it is the lookup that fails and not
        // the syntax.
        QTest::newRow("a folder of no one") << QString() << type << withField("folderId", newRecordingId()) << 400;
        QTest::newRow("id not a UUID") << QStringLiteral("take-1") << type << recordingBody(fine, m_fx.mp3()) << 400;
    }

    void malformedUploadsAreRefused()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Rows without an id get a new one here, so that no row can meet a recording left by
        // another.
        const QString target = id.isEmpty() ? newRecordingId() : id;
        const HttpResponse r = m_fx.upload(target, body, m_fx.ada(), contentType);
        QCOMPARE(r.status, status);
        QVERIFY2(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty(), r.body.constData());
        QVERIFY(!idsOf(m_fx.list(m_fx.ada())).contains(target));
        QCOMPARE(m_fx.partialFiles(), 0);
    }

    // Three at once per listener: a fourth waits its turn, another listener's does not.
    void aListenerRunsAtMostThreeUploadsAtOnce()
    {
        const QByteArray body = recordingBody(encoded(recordingMetadata(QStringLiteral("Held"))), m_fx.mp3());
        // Past where the type is found, short of the end.
        const qsizetype held = body.indexOf(m_fx.mp3()) + m_fx.mp3().size() - 1024;
        // The connections have to outlive the loop, since each one carries an upload that is
        // finished further down.
        std::vector<std::unique_ptr<RawConnection>> running;
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids << newRecordingId();
            running.push_back(std::make_unique<RawConnection>(m_fx.service().port()));
            QVERIFY(running.back()->send(uploadHead(ids.last(), m_fx.ada(), body.size()) + body.left(held)));
        }
        // A send can return before the service has handled the bytes, so this polls until all
        // three uploads are on disk. Without the wait, the next upload could arrive while a place
        // was still free.
        QTRY_COMPARE(m_fx.partialFiles(), 3);

        // This one is sent whole, yet it is refused at once with 429 instead of being queued. The
        // same body from the other listener goes through while the three are still held.
        const HttpResponse refused = m_fx.upload(newRecordingId(), body, m_fx.ada());
        QCOMPARE(refused.status, 429);
        QVERIFY(!jsonObject(refused)[QStringLiteral("error")].toString().isEmpty());
        QCOMPARE(m_fx.upload(newRecordingId(), body, m_fx.bo()).status, 200);

        // The refusal must not harm the uploads already running: each gets its missing tail and
        // ends with 200.
        for (const auto &connection : running) {
            QVERIFY(connection->send(body.mid(held)));
            QCOMPARE(connection->read().status, 200);
        }
        // Finished uploads give their places back, so the same listener can upload again.
        QCOMPARE(m_fx.upload(newRecordingId(), body, m_fx.ada()).status, 200);
        const QStringList listed = idsOf(m_fx.list(m_fx.ada()));
        for (const QString &id : ids)
            QVERIFY(listed.contains(id));
    }

    void everyRouteWantsAValidToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("token");
        const QString id = newRecordingId();
        // Twelve routes, each tried without a token and with a wrong one, make 24 rows. A new
        // route belongs in this list to be covered.
        const QList<std::pair<QByteArray, QString>> routes{
            {"GET", QStringLiteral("/api/recordings")},
            {"GET", QStringLiteral("/api/recordings/search?q=jazz")},
            {"PUT", QStringLiteral("/api/recordings/") + id},
            {"PATCH", QStringLiteral("/api/recordings/") + id},
            {"DELETE", QStringLiteral("/api/recordings/") + id},
            {"POST", QStringLiteral("/api/recordings/bulk")},
            {"GET", QStringLiteral("/api/recordings/folders")},
            {"POST", QStringLiteral("/api/recordings/folders")},
            {"PATCH", QStringLiteral("/api/recordings/folders/") + id},
            {"DELETE", QStringLiteral("/api/recordings/folders/") + id + QStringLiteral("?mode=lift")},
            {"GET", QStringLiteral("/api/recordings/") + id + QStringLiteral("/audio")},
            {"GET", QStringLiteral("/api/recordings/") + id + QStringLiteral("/signed-url")},
        };
        for (const auto &[method, path] : routes) {
            QTest::addRow("%s %s without a token", method.constData(), qPrintable(path)) << method << path << QByteArray();
            QTest::addRow("%s %s with a wrong token", method.constData(), qPrintable(path)) << method << path << QByteArray("wrong");
        }
    }

    void everyRouteWantsAValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, token);
        // An empty token means no Authorization header at all, not a header with an empty value.
        HttpHeaders headers = token.isEmpty() ? HttpHeaders{} : bearer(token);
        std::optional<QByteArray> body;
        // The body suits the method, so that the missing token is what gets the request refused.
        // The random id names no recording, and the answer must still be 401 and not 404.
        if (method == "PUT") {
            headers.set("Content-Type", multipartType());
            body = recordingBody(encoded(recordingMetadata(QStringLiteral("Nobody's"))), m_fx.mp3());
        } else if (method != "GET" && method != "DELETE") {
            body = QByteArray("{\"name\": \"x\", \"ids\": []}");
        }
        const HttpResponse r = m_fx.service().send(method, path, body, headers);
        QCOMPARE(r.status, 401);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        QVERIFY(r.headers.value("WWW-Authenticate").value_or(QByteArray()).startsWith("Bearer realm=\"wavelorn\""));
    }

    void listenersNeverReachAnothersRecordings_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("tail"); // after /api/recordings/{ada's id}
        QTest::addColumn<int>("status");
        // To another listener the recording looks as if it did not exist, hence 404. An upload
        // can't be answered that way because the id is taken, so it gets 409.
        QTest::newRow("change it") << QByteArray("PATCH") << QString() << 404;
        QTest::newRow("delete it") << QByteArray("DELETE") << QString() << 404;
        QTest::newRow("play it") << QByteArray("GET") << QStringLiteral("/audio") << 404;
        QTest::newRow("sign an address for it") << QByteArray("GET") << QStringLiteral("/signed-url") << 404;
        QTest::newRow("upload over it") << QByteArray("PUT") << QString() << 409;
    }

    void listenersNeverReachAnothersRecordings()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, tail);
        QFETCH(int, status);
        const QJsonObject adas = m_fx.stored(recordingMetadata(QStringLiteral("Ada's secret session")), m_fx.ada());
        const QString id = adas[QStringLiteral("id")].toString();
        const QString path = QStringLiteral("/api/recordings/") + id + tail;
        HttpResponse r;
        // Bo's audio is twice as long as Ada's, so an overwrite would show when her recording is
        // played below.
        if (method == "PUT")
            r = m_fx.upload(id, recordingBody(encoded(recordingMetadata(QStringLiteral("Bo's"))), m_fx.mp3() + m_fx.mp3()), m_fx.bo());
        else
            r = m_fx.call(method, path, method == "PATCH" ? std::optional<QByteArray>("{\"trackTitle\": \"Bo's\"}") : std::nullopt,
                          m_fx.bo());
        QCOMPARE(r.status, status);
        QVERIFY(!r.body.contains("secret"));
        // Bulk changes answer with a count instead of an error, and a foreign id counts as 0. The
        // default of -1 makes an answer without "applied" fail instead of passing for 0.
        QCOMPARE(jsonObject(m_fx.call("POST", QStringLiteral("/api/recordings/bulk"),
                                 encoded({{QStringLiteral("ids"), QJsonArray{id}}, {QStringLiteral("delete"), true}}), m_fx.bo()))
                     [QStringLiteral("applied")]
                         .toInt(-1),
                 0);
        // "secret" occurs in Ada's title, so a search that reached beyond Bo's own recordings
        // would find it.
        QCOMPARE(jsonArray(m_fx.call("GET", QStringLiteral("/api/recordings/search?q=secret"), {}, m_fx.bo())), QJsonArray());
        QVERIFY(!idsOf(m_fx.list(m_fx.bo())).contains(id));
        QCOMPARE(m_fx.audio(id, m_fx.ada()).body, m_fx.mp3());
        // Compares the full object with the one from the upload, so a change to any field of Ada's
        // recording is noticed.
        for (const QJsonValue &item : m_fx.list(m_fx.ada()))
            if (item[QStringLiteral("id")].toString() == id)
                QCOMPARE(item.toObject(), adas);
    }

    // Nothing but a UUID names a recording's file.
    void idsThatAreNoUuidNeverReachTheDisk_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("id");
        for (const QByteArray method : {"GET", "PATCH", "DELETE", "PUT"}) {
            // The percent signs go out as written, and the service meets the decoded form:
            // "..%2F..%2Fdevservice.sqlite3" becomes "../../devservice.sqlite3", and %00 a null
            // byte. The last two are near misses, one with a "g" among the hex digits and one with
            // a digit too many.
            for (const char *id : {"..", "..%2F..%2Fdevservice.sqlite3", "%2E%2E", "%2Fetc%2Fpasswd", "x%00y",
                                   "00000000-0000-0000-0000-00000000000g", "00000000-0000-0000-0000-0000000000000"})
                QTest::addRow("%s %s", method.constData(), id) << method << QString::fromLatin1(id);
        }
    }

    void idsThatAreNoUuidNeverReachTheDisk()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, id);
        // GET asks for the audio, since that is the request that would open a file.
        const QString path = QStringLiteral("/api/recordings/") + id + (method == "GET" ? QStringLiteral("/audio") : QString());
        HttpResponse r;
        if (method == "PUT")
            r = m_fx.upload(id, recordingBody(encoded(recordingMetadata(QStringLiteral("Sneaky"))), m_fx.mp3()), m_fx.ada());
        else
            r = m_fx.call(method, path, method == "PATCH" ? std::optional(QByteArray("{}")) : std::nullopt, m_fx.ada());
        // Either status will do: the id may be refused as such, or the path may match no route
        // once its dots and slashes are resolved.
        QVERIFY2(r.status == 400 || r.status == 404, qPrintable(QString::number(r.status)));
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // The database is what the traversal ids aim at, so it must still be there after the
        // DELETE and PUT rows.
        QVERIFY(QFileInfo::exists(m_fx.service().dataDir() + QStringLiteral("/devservice.sqlite3")));
        QCOMPARE(m_fx.partialFiles(), 0);
    }

    // Crop, waveforms and schedules come later.
    void laterFeaturesAreNotRouted_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        const QString id = newRecordingId();
        // "schedules" sits where an id would stand, so these rows also show that the word is not
        // accepted as one.
        QTest::newRow("crop") << QByteArray("POST") << QStringLiteral("/api/recordings/%1/crop").arg(id);
        QTest::newRow("waveform") << QByteArray("GET") << QStringLiteral("/api/recordings/%1/waveform").arg(id);
        QTest::newRow("list schedules") << QByteArray("GET") << QStringLiteral("/api/recordings/schedules");
        QTest::newRow("create a schedule") << QByteArray("POST") << QStringLiteral("/api/recordings/schedules");
        QTest::newRow("change a schedule") << QByteArray("PATCH") << QStringLiteral("/api/recordings/schedules/%1").arg(id);
    }

    void laterFeaturesAreNotRouted()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // Sent with a valid token, because without one a 401 could hide whether the route exists.
        const HttpResponse r = m_fx.call(method, path, method == "GET" ? std::nullopt : std::optional(QByteArray("{}")), m_fx.ada());
        QCOMPARE(r.status, 404);
    }
};

// Runs the tests with an event loop but no GUI, so no display is needed. The moc include below has
// to stay, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDevServiceRecordings)
#include "tst_devservice_recordings.moc"
