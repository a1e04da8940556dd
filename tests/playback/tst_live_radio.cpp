// The playback controller with the real GStreamer engine against stream servers on 127.0.0.1.
#include "audio_fixtures.h"
#include "gst/gst_audio_engine.h"
#include "playback_fixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Audio bytes between two metadata blocks, used both for the header and for building the body. The
// two must agree, or a client would take audio for a length byte.
constexpr int kMetaint = 16000;

// Serves the audio as a live ICY stream: paced, never ending, until the test breaks it.
class LiveStream : public QObject
{
public:
    // The route keeps a plain this, so the object must live as long as requests for path can
    // arrive.
    LiveStream(ScriptedHttpPeer &peer, const QString &path, QByteArray audio, std::function<QString(int)> titleAt)
        : m_audio(std::move(audio)), m_titleAt(std::move(titleAt))
    {
        peer.route("GET", path, ScriptedHttpPeer::Reply::streamed([this](ResponseWriter *writer) { serve(writer); }));
    }
    void breakConnections()
    {
        // Writers of connections that are already gone have turned null and are skipped.
        for (auto &writer : m_writers)
            if (writer)
                writer->abort();
    }
    // Counts all connections so far and does not go down when one breaks, so a value of 2 proves a
    // reconnect.
    int connections() const { return m_connectionCount; }

private:
    void serve(ResponseWriter *writer)
    {
        ++m_connectionCount;
        m_writers.append(writer);
        writer->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"},
                                           {"icy-metaint", QByteArray::number(kMetaint)},
                                           {"icy-name", "Test"}});
        // The whole body, titles included, is laid out before the first byte goes out. Each
        // connection builds its own and starts from the beginning.
        const QByteArray body = icyInterleave(m_audio, kMetaint, m_titleAt);
        // Shared because the slot is a const lambda: it cannot change a captured number, but it
        // can change what the pointer refers to.
        auto offset = std::make_shared<qsizetype>(0);
        // A child of the writer, so the timer stops and is deleted together with the connection it
        // feeds.
        auto *pace = new QTimer(writer);
        QPointer<ResponseWriter> guarded(writer);
        connect(pace, &QTimer::timeout, writer, [guarded, body, offset]() {
            if (!guarded || *offset >= body.size())
                return;
            guarded->write(body.mid(*offset, 24'000)); // ~1.5 s of 128 kbit/s audio a second
            *offset += 24'000;
        });
        pace->start(100);
    }
    QByteArray m_audio;
    std::function<QString(int)> m_titleAt;
    QList<QPointer<ResponseWriter>> m_writers;
    int m_connectionCount = 0;
};

// Hands the fixture's scheduler to the engine, so the engine's timers follow the virtual clock
// while GStreamer plays in real time.
PlaybackFixture::EngineFactory realEngine()
{
    return [](Scheduler &scheduler) { return createGstAudioEngine(scheduler); };
}

} // namespace

class TestLiveRadio : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_mp3;

private Q_SLOTS:
    void initTestCase()
    {
        // GStreamer must be initialised before other calls into it. The encoded tone is made once
        // and shared by all tests; if it comes out empty, QTest skips them.
        gst_init(nullptr, nullptr);
        m_mp3 = encodeMp3Tone(m_dir.filePath(QStringLiteral("tone.mp3")), 40);
        QVERIFY(!m_mp3.isEmpty());
    }

    void stationPlaysWithItsTitles()
    {
        PlaybackFixture f(std::nullopt, realEngine());
        ScriptedHttpPeer streams;
        QVERIFY(streams.start());
        LiveStream a(streams, QStringLiteral("/a.mp3"), m_mp3,
                     [](int block) { return block < 6 ? QStringLiteral("A Band - First") : QStringLiteral("A Band - Second"); });
        f.notifier->play(station(QStringLiteral("a"), QStringLiteral("Station A"), streams.baseUrl() + QStringLiteral("/a.mp3")));
        // The timeouts are far above the 5 s default because connecting, buffering and decoding
        // happen in real time.
        QTRY_COMPARE_WITH_TIMEOUT(f.state().status, PlayStatus::Playing, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(f.state().streamTitle, std::optional<QString>(QStringLiteral("A Band - First")), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(f.state().streamTitle, std::optional<QString>(QStringLiteral("A Band - Second")), 20000);
        QVERIFY(!f.state().errorNotice);
        f.notifier->stop();
        QTRY_COMPARE(f.state().status, PlayStatus::Stopped);
    }

    void switchingStationsDropsTheOldTitle()
    {
        PlaybackFixture f(std::nullopt, realEngine());
        ScriptedHttpPeer streams;
        QVERIFY(streams.start());
        LiveStream a(streams, QStringLiteral("/a.mp3"), m_mp3, [](int) { return QStringLiteral("A Band - A Song"); });
        LiveStream b(streams, QStringLiteral("/b.mp3"), m_mp3, [](int) { return QStringLiteral("B Band - B Song"); });
        f.notifier->play(station(QStringLiteral("a"), QStringLiteral("A"), streams.baseUrl() + QStringLiteral("/a.mp3")));
        QTRY_COMPARE_WITH_TIMEOUT(f.state().streamTitle, std::optional<QString>(QStringLiteral("A Band - A Song")), 15000);
        // Forgets the states of the first station, whose title was right at that time, so the loop
        // below sees just what was published after the switch.
        f.published.clear();
        f.notifier->play(station(QStringLiteral("b"), QStringLiteral("B"), streams.baseUrl() + QStringLiteral("/b.mp3")));
        QTRY_COMPARE_WITH_TIMEOUT(f.state().streamTitle, std::optional<QString>(QStringLiteral("B Band - B Song")), 20000);
        // Looks at each published state, not just the last one, because the old title could show
        // briefly and be replaced again.
        for (const PlayerState &s : std::as_const(f.published))
            QVERIFY2(s.streamTitle != std::optional<QString>(QStringLiteral("A Band - A Song")), "the old title came back");
    }

    void brokenStreamIsRestartedAndPlaysAgain()
    {
        PlaybackFixture f(std::nullopt, realEngine());
        ScriptedHttpPeer streams;
        QVERIFY(streams.start());
        LiveStream a(streams, QStringLiteral("/a.mp3"), m_mp3, [](int) { return QStringLiteral("A Band - A Song"); });
        f.notifier->play(station(QStringLiteral("a"), QStringLiteral("A"), streams.baseUrl() + QStringLiteral("/a.mp3")));
        QTRY_COMPARE_WITH_TIMEOUT(f.state().status, PlayStatus::Playing, 15000);
        QCOMPARE(a.connections(), 1);

        // The wait below moves the virtual clock by 1 s for each poll that does not yet find
        // Loading. The comma expression advances first and then reads the status again.
        a.breakConnections();
        // The engine notices at once or through its stall watchdog (virtual time).
        QTRY_VERIFY_WITH_TIMEOUT(f.state().status == PlayStatus::Loading
                                     || (f.scheduler->advance(1s), f.state().status == PlayStatus::Loading),
                                 20000);
        // Read before the clock moves on, so the first attempt is seen before any further one
        // could be counted.
        QCOMPARE(f.notifier->recoveryAttempts(), 1);
        // A delay set on this scheduler passes through advance(), not by waiting. The new
        // connection itself needs real time, hence the timeout on the next check.
        f.scheduler->advance(2s);
        QTRY_COMPARE_WITH_TIMEOUT(a.connections(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.state().status, PlayStatus::Playing, 15000);
        QVERIFY(!f.state().errorNotice);
    }
};

QTEST_GUILESS_MAIN(TestLiveRadio)
#include "tst_live_radio.moc"
