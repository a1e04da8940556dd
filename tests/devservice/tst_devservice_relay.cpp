/*
 * Starts one DevService and checks its stream relay over HTTP: which bytes come through, which
 * requests it refuses and how long a relay lasts. initTestCase starts the service with short
 * intervals, fetches an access token and a station address, and waits until that mount is live;
 * the later tests share all three. Stream tests read through readStream until a callback has seen
 * enough, while refusal tests compare the status code. Relay addresses come from relayUrl, so each
 * test varies just the station, the token or the sid.
 */
#include "devservice_harness.h"
#include "stream_checks.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QUrlQuery>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// The melody station carries titles, so it serves the tests that need metadata and, read without
// asking for it, the plain audio test.
const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");
const QString kUntitled = QStringLiteral("de000000-0000-4000-8000-0000000000f5");
const QString kSid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

} // namespace

class TestDevServiceRelay : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    // Kept as raw bytes for bearer(); relayUrl takes a QString, hence the fromLatin1 at its
    // callers.
    QByteArray m_token;
    QString m_melody;

    DevService &service() { return *m_service; }

    // The relay address as the app builds it: url, session and sid, in that order.
    QUrl relayUrl(const QString &station, const QString &token, const QString &sid = QString())
    {
        QUrlQuery query;
        // QUrlQuery reads a percent sign in a value as the start of an escape, so the station
        // address is encoded beforehand. A %20 inside it goes in as %2520, and decoding the item
        // once gives %20 back, not a space.
        query.addQueryItem(QStringLiteral("url"), QString::fromLatin1(QUrl::toPercentEncoding(station)));
        query.addQueryItem(QStringLiteral("session"), token);
        // Without a sid the item is left out altogether, not sent empty. The plain audio and
        // refusal tests open their relays that way.
        if (!sid.isEmpty())
            query.addQueryItem(QStringLiteral("sid"), sid);
        return service().url(QStringLiteral("/api/radio/relay?") + query.query(QUrl::FullyEncoded));
    }

    // Shares its name with a test slot below and is told apart by its parameters. It stands
    // outside the slots section, so Qt Test does not run it as a test. Empty auth headers make the
    // request a signed-out one.
    HttpResponse relayKeepalive(const QJsonObject &body, const HttpHeaders &auth)
    {
        return service().send("POST", QStringLiteral("/api/radio/relay/keepalive"), QJsonDocument(body).toJson(), auth);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A title every 2 s and an expiry after 3 s keep the waits short. The keepalive test has
        // its own times built around the 3, so change them together.
        m_service = std::make_unique<DevService>(QStringList{QStringLiteral("--title-interval"), QStringLiteral("2"),
                                                             QStringLiteral("--keepalive-timeout"), QStringLiteral("3")});
        QVERIFY(m_service->start());
        m_token = signIn(service()).access;
        m_melody = jsonObject(service().get(QStringLiteral("/api/radio/stations/") + kMelody))[QStringLiteral("url")].toString();
        // The tests open the mount straight away and do not retry, so its feeder has to be on air
        // before the first of them runs.
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(service(), QUrl(m_melody)), 20000);
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_service->stop(), 0);
    }

    void theRelayPassesIcyMetadataThroughWhenAskedFor()
    {
        std::unique_ptr<IcyReader> reader;
        // Filled in by readStream. The callback reads status and headers through it, so it must be
        // set before the first chunk is handed over.
        HttpStream *stream = nullptr;
        int status = 0;
        const bool done = readStream(service(), relayUrl(m_melody, QString::fromLatin1(m_token), kSid),
                                     HttpHeaders{{"Icy-MetaData", "1"}}, &stream, [&](const QByteArray &bytes) {
                                         if (!reader) {
                                             status = stream->status();
                                             const int metaint = stream->headers().value("icy-metaint").value_or("0").toInt();
                                             // With no positive interval, titles cannot be split
                                             // from audio, so reading ends here and reader stays
                                             // null for the check after the loop to report.
                                             if (metaint <= 0)
                                                 return true;
                                             // One reader lives across all chunks, because a
                                             // metadata block can begin in one chunk and end in
                                             // the next.
                                             reader = std::make_unique<IcyReader>(metaint);
                                         }
                                         reader->feed(bytes);
                                         return !announced(reader->titles).isEmpty();
                                     });
        QCOMPARE(status, 200);
        // Has to come before the next check, whose message reads reader->titles: a null reader
        // must return here.
        QVERIFY2(reader, "no icy-metaint header");
        QVERIFY2(done, qPrintable(reader->titles.join(QLatin1String(" | "))));
        QVERIFY(hasMp3Frame(reader->audio));
    }

    // The first row does not ask for metadata on a station that has it; the second asks on a
    // station that has none. Neither answer may carry icy-metaint.
    void withoutIcyTheBytesArePlainAudio_data()
    {
        QTest::addColumn<QString>("station"); // empty: the melody mount
        QTest::addColumn<QByteArray>("icy");
        QTest::newRow("not asked") << QString() << QByteArray();
        QTest::newRow("a station without titles, asked") << kUntitled << QByteArray("1");
    }

    void withoutIcyTheBytesArePlainAudio()
    {
        QFETCH(QString, station);
        QFETCH(QByteArray, icy);
        QUrl url = relayUrl(m_melody, QString::fromLatin1(m_token));
        // A named station replaces the relay address with the address from its catalogue entry,
        // used as it stands, without relayUrl.
        if (!station.isEmpty())
            url = QUrl(jsonObject(service().get(QStringLiteral("/api/radio/stations/") + station))[QStringLiteral("url")].toString());
        HttpHeaders headers;
        if (!icy.isEmpty())
            headers.set("Icy-MetaData", icy);
        HttpStream *stream = nullptr;
        QByteArray audio;
        // Starts as true, so only a response whose headers were really looked at can clear it.
        bool metaint = true;
        const bool done = readStream(service(), url, headers, &stream, [&](const QByteArray &bytes) {
            metaint = stream->headers().contains("icy-metaint");
            audio += bytes;
            // At 128 kbit/s, which is 16000 bytes a second, 32768 bytes are about 2.05 s of audio,
            // just over one title interval of 2 s.
            return audio.size() >= 32 * 1024;
        });
        QVERIFY(done);
        QVERIFY(!metaint);
        // A metadata block would carry this text between the frames.
        QVERIFY(!audio.contains("StreamTitle="));
        QVERIFY(hasMp3Frame(audio));
    }

    void theRelayWantsAValidToken_data()
    {
        QTest::addColumn<QString>("token");
        // relayUrl adds the session item even for an empty token, so this row sends "session="
        // with no value.
        QTest::newRow("none") << QString();
        QTest::newRow("wrong") << QStringLiteral("not-a-token");
    }

    void theRelayWantsAValidToken()
    {
        QFETCH(QString, token);
        // get() is given a path here, so scheme and authority are cut off and
        // "/api/radio/relay?url=..." remains.
        const HttpResponse r = service().get(relayUrl(m_melody, token).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        QCOMPARE(r.status, 401);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }

    // The token is valid in each row, so the address alone causes the refusal: 400 where there is
    // no http address to relay, 403 for an http address that is not in the catalogue.
    void theRelayServesOnlyCatalogueStreams_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        QTest::newRow("local file") << "file:///etc/passwd" << 400;
        QTest::newRow("no address") << "" << 400;
        QTest::newRow("another host") << "http://127.0.0.1:9/stream.mp3" << 403;
        QTest::newRow("the service itself") << "http://127.0.0.1:1/_dev/faults" << 403;
    }

    void theRelayServesOnlyCatalogueStreams()
    {
        QFETCH(QString, url);
        QFETCH(int, status);
        const HttpResponse r = service().get(relayUrl(url, QString::fromLatin1(m_token)).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }

    // The rows keep three refusals apart: 401 without a token, 400 when sid is missing or is not a
    // JSON string, and 404 for a well-formed sid that has no relay.
    void relayKeepalive_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown sid") << QJsonObject{{QStringLiteral("sid"), QStringLiteral("5a1e5a1e-0000-4000-8000-000000000000")}} << true << 404;
        QTest::newRow("no sid") << QJsonObject{} << true << 400;
        QTest::newRow("sid not a text") << QJsonObject{{QStringLiteral("sid"), 5}} << true << 400;
        QTest::newRow("signed out") << QJsonObject{{QStringLiteral("sid"), kSid}} << false << 401;
    }

    void relayKeepalive()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QCOMPARE(relayKeepalive(body, signedIn ? bearer(m_token) : HttpHeaders{}).status, status);
    }

    // The timeout is 3 s: kept alive for 5 s the relay goes on; left alone, it ends.
    void aRelayLastsWhileItsSidIsKeptAlive()
    {
        // A sid of its own, so no relay from another test can keep it alive or change the 404 at
        // the end.
        const QString sid = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
        HttpRequest request;
        request.url = relayUrl(m_melody, QString::fromLatin1(m_token), sid);
        // Longer than the 5 s kept alive plus the 20 s allowed for the end, so an end seen below
        // does not come from the request's own limit.
        request.timeLimit = std::chrono::seconds(40);
        std::unique_ptr<HttpStream> stream = service().client().open(request);
        blockOn(stream->waitForHeaders());
        QCOMPARE(stream->status(), 200);
        // True once the stream is over, whether by an empty chunk or by an exception, as a cut
        // connection may show up either way. Each call that returns false has consumed one chunk.
        const auto readEnds = [&stream] {
            try {
                return blockOn(stream->read()).isEmpty();
            } catch (const std::exception &) {
                return true;
            }
        };
        const QDeadlineTimer keptFor(5000);
        QDeadlineTimer nextKeepalive(1000);
        while (!keptFor.hasExpired()) {
            QVERIFY2(!readEnds(), "the relay ended while kept alive");
            // Looked at between chunks only, since readEnds blocks until data arrives. One
            // keepalive a second leaves a wide margin below the 3 s timeout.
            if (nextKeepalive.hasExpired()) {
                QCOMPARE(relayKeepalive({{QStringLiteral("sid"), sid}}, bearer(m_token)).status, 200);
                nextKeepalive.setRemainingTime(1000);
            }
        }
        const QDeadlineTimer limit(20000);
        bool ended = false;
        // No more keepalives from here. Chunks already on their way are drained first, so the end
        // may show later than 3 s after the last one.
        while (!ended && !limit.hasExpired())
            ended = readEnds();
        QVERIFY(ended);
        // The ended relay must also be forgotten: its sid, accepted a moment ago, now counts as
        // unknown.
        QCOMPARE(relayKeepalive({{QStringLiteral("sid"), sid}}, bearer(m_token)).status, 404);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceRelay)
#include "tst_devservice_relay.moc"
