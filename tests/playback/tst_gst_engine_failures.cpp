/*
 * Drives the engine into failed loads, superseded loads and streams that run dry, and checks the
 * error kind, the final state and that pipeline and connections are gone. A VirtualScheduler
 * stands in for the engine's clock, so a time limit expires only when a test calls advance, while
 * network and decoding need real waiting through the event loop. Log lines pass through a message
 * handler into a global list, which the failed-load test clears and then searches for a secret
 * from the URL.
 */
#include "audio_fixtures.h"
#include "scripted_http_peer.h"

#include "core/errors.h"
#include "core/virtual_time.h"
#include "gst/gst_audio_engine.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

using Reply = ScriptedHttpPeer::Reply;

// A port on 127.0.0.1 that nobody listens on.
QStringList g_logged;
// Set when keepLogLine is installed, and called by it so that messages still reach the normal test
// output.
QtMessageHandler g_previousHandler = nullptr;

void keepLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged.append(message);
    g_previousHandler(type, context, message);
}

// Port 0 lets the system pick a free port. Closing the probe leaves a number that was just
// available and now has no listener, so a connection to it is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Loads that fail, and streams that die while playing. The engine's own timers run on virtual
// time, so the 15-s load limit and the stall watchdog cost no real waiting; GStreamer itself
// runs in real time.
class TestGstEngineFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(m_dir.isValid());
        // Turns on the debug lines of the playback category, so the search for the token covers
        // them as well.
        QLoggingCategory::setFilterRules(QStringLiteral("wavelorn.playback.debug=true"));
        g_previousHandler = qInstallMessageHandler(keepLogLine);
        m_mp3 = encodeMp3Tone(m_dir.filePath(QStringLiteral("tone.mp3")), 20);
        QVERIFY(!m_mp3.isEmpty());
    }

    // A scenario that starts with a slash is used as the path on the peer; "refused" and "file"
    // are keywords for which the test builds another URL. No route is registered for /missing, so
    // that row relies on the peer's own 404.
    void failedLoadSaysWhy_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refused port") << "refused" << "NetworkError";
        QTest::newRow("404") << "/missing" << "HttpError 404";
        QTest::newRow("503") << "/busy" << "HttpError 503";
        QTest::newRow("web page instead of audio") << "/page" << "UnplayableError";
        QTest::newRow("noise labelled as audio") << "/noise" << "UnplayableError";
        QTest::newRow("missing file") << "file" << "UnplayableError";
        QTest::newRow("server never answers") << "/silent" << "TimeoutError";
    }

    void failedLoadSaysWhy()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, expected);
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("GET", QStringLiteral("/busy"), Reply::text(503, "try later"));
        peer.route("GET", QStringLiteral("/page"),
                   Reply::text(200, "<!DOCTYPE html><html><body><p>Not a stream</p></body></html>", "text/html"));
        QByteArray noise(64 * 1024, '\0');
        // The remainder is 0 to 250, so the byte 0xFF, with which every MPEG audio frame header
        // begins, never occurs and no frame can be found despite the label. The largest product,
        // 65535 * 7919, is about 519 million and fits an int.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        peer.route("GET", QStringLiteral("/noise"), Reply::text(200, noise, "audio/mpeg"));
        peer.route("GET", QStringLiteral("/silent"), Reply::stall());

        // Relay addresses carry the session token in their query; it must never reach a log
        // line or an error text.
        const QString token = QStringLiteral("s3cr3t-t0ken");
        QUrl url = peer.url(scenario + QStringLiteral("?session=") + token);
        if (scenario == QLatin1String("refused"))
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/stream?session=%2").arg(closedPort()).arg(token));
        else if (scenario == QLatin1String("file"))
            url = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("nothing-here.mp3")));

        g_logged.clear();
        VirtualScheduler scheduler;
        GstAudioEngine engine(scheduler);
        auto load = track(engine.setSource(url, 15s));
        if (expected == QLatin1String("TimeoutError")) {
            // Virtual time moves only once the request has arrived, so the limit strikes while the
            // engine waits for an answer. 14.9 s must not end the load; the last 100 ms make
            // exactly 15 s.
            QTRY_COMPARE(peer.requestsTo(scenario).size(), 1);
            scheduler.advance(14900ms);
            QTest::qWait(50);
            QVERIFY(!load->done);
            scheduler.advance(100ms);
        }
        QTRY_VERIFY_WITH_TIMEOUT(load->done, 10000);
        QCOMPARE(outcomeKind(*load), expected);
        QVERIFY(!errorText(load->error).contains(token));
        // Without at least one captured line, the loop below would pass without having checked
        // anything.
        QVERIFY(!g_logged.isEmpty());
        for (const QString &line : std::as_const(g_logged))
            QVERIFY2(!line.contains(token), qPrintable(line));
        QCOMPARE(engine.playerState(), (EnginePlayerState{false, ProcessingState::Idle}));
        QVERIFY(!engine.pipeline());
        // Retried, because the peer learns of a closed connection only through the event loop.
        QTRY_COMPARE(peer.openConnections(), 0);
    }

    void newerSourceOrStopSupersedesPendingLoad()
    {
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("GET", QStringLiteral("/silent"), Reply::stall());
        // The response is never closed, so to the engine it is a stream without an end, as a radio
        // station is.
        peer.route("GET", QStringLiteral("/radio"), Reply::streamed([this](ResponseWriter *writer) {
            writer->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"}});
            writer->write(m_mp3);
        }));
        VirtualScheduler scheduler;
        GstAudioEngine engine(scheduler);

        auto first = track(engine.setSource(peer.url(QStringLiteral("/silent")), 15s));
        auto second = track(engine.setSource(peer.url(QStringLiteral("/radio")), 15s));
        // No event loop runs between the two calls, so the first load must already have been ended
        // by the second setSource. It ends with an error, so whoever awaits it is not left
        // hanging.
        QVERIFY(first->done);
        QCOMPARE(outcomeKind(*first), QStringLiteral("AppError"));
        QTRY_VERIFY_WITH_TIMEOUT(second->done, 10000);
        QCOMPARE(outcomeKind(*second), QStringLiteral("ok"));
        // The first one's limit is gone with it.
        scheduler.advance(20s);
        QCOMPARE(engine.playerState(), (EnginePlayerState{false, ProcessingState::Ready}));

        auto third = track(engine.setSource(peer.url(QStringLiteral("/silent")), 15s));
        QVERIFY(!third->done);
        // Stopping ends a pending load in the same way, again before control returns to the event
        // loop.
        QVERIFY(settleStop(engine));
        QVERIFY(third->done);
        QCOMPARE(outcomeKind(*third), QStringLiteral("AppError"));
        QCOMPARE(engine.playerState(), (EnginePlayerState{false, ProcessingState::Idle}));
        QTRY_COMPARE(peer.openConnections(), 0);
    }

    void streamThatStopsDeliveringIsReportedBroken_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("broken");
        // Three times the stall period of virtual time with data flowing all along.
        QTest::newRow("keeps delivering") << 20.0 << 30 << false;
        // About four seconds get past buffering and play; then the stream runs dry.
        QTest::newRow("stops sending, socket stays open") << 5.5 << 100 << true;
    }

    void streamThatStopsDeliveringIsReportedBroken()
    {
        QFETCH(double, seconds);
        QFETCH(int, steps);
        QFETCH(bool, broken);
        // At 128 kbit/s a second of audio is 16000 bytes: 20.0 keeps up to 320000 bytes and 5.5
        // keeps 88000.
        const QByteArray audio = m_mp3.left(qsizetype(seconds * 16000));
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("GET", QStringLiteral("/radio"), Reply::streamed([audio](ResponseWriter *writer) {
            writer->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"}});
            sendPaced(writer, audio, 18000); // then nothing, and no end
        }));
        VirtualScheduler scheduler;
        GstAudioEngine engine(scheduler);
        auto load = track(engine.setSource(peer.url(QStringLiteral("/radio")), 15s));
        QTRY_VERIFY_WITH_TIMEOUT(load->done, 10000);
        QCOMPARE(outcomeKind(*load), QStringLiteral("ok"));
        QList<EnginePlayerState> states;
        connect(&engine, &AudioEngine::playerStateChanged, this, [&]() { states.append(engine.playerState()); });
        engine.play();

        // Virtual seconds pass ten times faster than real ones: the few seconds of audio that
        // get past buffering last tens of virtual seconds, and the watchdog must only bark once
        // the stream ran dry.
        const qint64 start = scheduler.clock().nowMs();
        qint64 brokenAfterMs = -1;
        // Each round is one virtual second and about 100 ms of real time, in which GStreamer can
        // deliver data. 30 rounds take about 3 s, well within the 20 s of audio; the loop ends
        // early once the engine has gone idle.
        for (int step = 0; step < steps && brokenAfterMs < 0; ++step) {
            scheduler.advance(1s);
            QTest::qWait(100);
            // Nobody calls stop here, so falling back to Idle can only be the engine giving up on
            // the stream.
            if (engine.playerState() == EnginePlayerState{false, ProcessingState::Idle})
                brokenAfterMs = scheduler.clock().nowMs() - start;
        }
        if (!broken) {
            QCOMPARE(brokenAfterMs, qint64(-1));
            QVERIFY(engine.playerState().playing);
            return;
        }
        // A watchdog that counted from play() and ignored arriving data would fire after one stall
        // period. The extra 5 s prove that delivered audio pushed the deadline back.
        QVERIFY2(brokenAfterMs >= (GstAudioEngine::stallPeriod + 5s).count(), qPrintable(QString::number(brokenAfterMs)));
        QVERIFY(states.contains(EnginePlayerState{true, ProcessingState::Ready}));
        QCOMPARE(states.last(), (EnginePlayerState{false, ProcessingState::Idle}));
        QVERIFY(!engine.pipeline());
        QTRY_COMPARE(peer.openConnections(), 0);
    }

private:
    // Reads the outcome without waiting, so unlike a polling helper it also demands that stop()
    // completes within the call.
    static bool settleStop(GstAudioEngine &engine)
    {
        auto outcome = track(engine.stop());
        return outcome->done && !outcome->error;
    }

    QTemporaryDir m_dir;
    // Encoded once in initTestCase and only read afterwards; the tests serve all of it or cut off
    // a front part.
    QByteArray m_mp3;
};

QTEST_GUILESS_MAIN(TestGstEngineFailures)
#include "tst_gst_engine_failures.moc"
