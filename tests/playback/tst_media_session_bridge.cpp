/*
 * Checks both directions of the link between the player and the desktop's media session. A test
 * builds a bridge around a session that only records, then either drives playback through the
 * scripted engine and reads the published states, or emits the session's request signals and reads
 * the engine's call list and the player state. The session counts time in microseconds and the
 * scripted engine logs milliseconds, so the seek tests convert by a factor of 1000. Both stations
 * in a list, a stream with a rewind window and one without are covered.
 */
#include "playback/media_session_bridge.h"
#include "playback_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Keeps each published state and each reported seek in order. A test can read the newest with
// last(), or prove by an empty list that nothing was reported.
class RecordingSession : public MediaSession
{
public:
    void publish(const MediaSessionState &state) override { states << state; }
    void seeked(qint64 positionUs) override { seeks << positionUs; }
    QList<MediaSessionState> states;
    QList<qint64> seeks;
};

} // namespace

class TestMediaSessionBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopSeesWhatPlays()
    {
        PlaybackFixture f;
        auto owned = std::make_unique<RecordingSession>();
        // The raw pointer is taken before the move, because owned is null afterwards. It stays
        // usable only while the bridge keeps the session alive.
        RecordingSession *session = owned.get();
        MediaSessionBridge bridge(*f.registry, std::move(owned));
        // The bridge publishes once while it is being built, so the desktop has a Stopped state
        // before anything plays.
        QCOMPARE(session->states.size(), 1);
        QCOMPARE(session->states.last().status, MediaSessionState::Status::Stopped);

        RadioStation s = station(QStringLiteral("9617a958-0601"), QStringLiteral("Demo FM"));
        s.favicon = QStringLiteral("http://127.0.0.1/logo.png");
        const QList<RadioStation> context{s, station(QStringLiteral("n"), QStringLiteral("Next FM"))};
        f.startPlaying(s, context);
        const MediaSessionState playing = session->states.last();
        QCOMPARE(playing.status, MediaSessionState::Status::Playing);
        QCOMPARE(playing.title, QStringLiteral("Demo FM"));
        QCOMPARE(playing.artist, QStringLiteral("Demo FM"));
        // The id gains the prefix s and its dash becomes an underscore: 9617a958-0601 turns into
        // s9617a958_0601. D-Bus object paths, whose form this follows, allow only letters, digits
        // and underscores in an element.
        QCOMPARE(playing.trackId, QStringLiteral("/org/wavelorn/station/s9617a958_0601"));
        QCOMPARE(playing.artUrl, QUrl(QStringLiteral("http://127.0.0.1/logo.png")));
        // Skipping wraps round the list: the first station has a previous one too.
        QVERIFY(playing.canGoNext);
        QVERIFY(playing.canGoPrevious);

        // A stream title replaces the title alone; the artist stays the station's name.
        f.engine->emitIcyTitle(QStringLiteral("Artist - Song"));
        QCOMPARE(session->states.last().title, QStringLiteral("Artist - Song"));
        QCOMPARE(session->states.last().artist, QStringLiteral("Demo FM"));
    }

    void desktopCommandsSteerThePlayer()
    {
        PlaybackFixture f;
        auto owned = std::make_unique<RecordingSession>();
        RecordingSession *session = owned.get();
        MediaSessionBridge bridge(*f.registry, std::move(owned));
        const QList<RadioStation> context{station(QStringLiteral("1"), QStringLiteral("One")),
                                          station(QStringLiteral("2"), QStringLiteral("Two"))};
        f.startPlaying(context[0], context);

        Q_EMIT session->playPauseRequested();
        QVERIFY(f.engine->calls().contains(QStringLiteral("pause")));
        // The scripted engine logs the pause but changes nothing by itself, so the test reports
        // the new player state before it expects Paused.
        f.engine->emitPlayerState(false, ProcessingState::Ready);
        QCOMPARE(f.state().status, PlayStatus::Paused);
        Q_EMIT session->pauseRequested(); // already paused: nothing more
        QCOMPARE(f.engine->calls().count(QStringLiteral("pause")), 1);

        Q_EMIT session->nextRequested();
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("2"));
        Q_EMIT session->volumeRequested(0.7);
        QCOMPARE(f.state().volume, 0.7);
        Q_EMIT session->stopRequested();
        QCOMPARE(f.state().status, PlayStatus::Stopped);

        Q_EMIT session->openUriRequested(QUrl(QStringLiteral("http://127.0.0.1:8000/demo.mp3")));
        QCOMPARE(f.engine->sources().last(), QUrl(QStringLiteral("http://127.0.0.1:8000/demo.mp3")));
        // An address opened from the desktop belongs to no known station, so one is made up for
        // it: its id starts with adhoc- and its name is the host without the port.
        QVERIFY(f.state().station->stationuuid.startsWith(QStringLiteral("adhoc-")));
        QCOMPARE(f.state().station->name, QStringLiteral("127.0.0.1"));
    }

    // Live rewind from the desktop: within the HLS window, clamped to it.
    void desktopSeeksWithinTheLiveWindow_data()
    {
        // valueMs is an offset for "seek" and an absolute place for "position". With a 120 s
        // window and playback at 100 s, -30 s gives 70 s, -500 s is held at 0 and +60 s would be
        // 160 s, so it is held at 120 s.
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("valueMs");
        QTest::addColumn<qint64>("seekMs");
        QTest::newRow("back 30 s") << "seek" << qint64(-30'000) << qint64(70'000);
        QTest::newRow("back past the start") << "seek" << qint64(-500'000) << qint64(0);
        QTest::newRow("forward past the live edge") << "seek" << qint64(60'000) << qint64(120'000);
        QTest::newRow("set position") << "position" << qint64(45'000) << qint64(45'000);
        QTest::newRow("set position past the edge") << "position" << qint64(900'000) << qint64(120'000);
    }
    void desktopSeeksWithinTheLiveWindow()
    {
        QFETCH(QString, command);
        QFETCH(qint64, valueMs);
        QFETCH(qint64, seekMs);
        PlaybackFixture f;
        auto owned = std::make_unique<RecordingSession>();
        RecordingSession *session = owned.get();
        MediaSessionBridge bridge(*f.registry, std::move(owned));
        f.startPlaying(station(QStringLiteral("h"), QStringLiteral("H"), QStringLiteral("http://h/live.m3u8")));
        f.engine->emitDuration(120s);
        f.engine->emitPosition(100s);
        QVERIFY(session->states.last().canSeek);
        QCOMPARE(session->states.last().lengthUs, std::optional<qint64>(120'000'000));
        QCOMPARE(session->states.last().positionUs, qint64(100'000'000));

        // Starting playback has filled the call list; clearing it lets the comparison below demand
        // exactly one seek.
        f.engine->clearCalls();
        if (command == QLatin1String("seek"))
            Q_EMIT session->seekRequested(valueMs * 1000);
        else
            Q_EMIT session->setPositionRequested(valueMs * 1000);
        QCOMPARE(f.engine->calls(), QStringList{QStringLiteral("seek %1").arg(seekMs)});
        // The session is told the place reached after clamping, not the one requested: "back past
        // the start" reports 0.
        QCOMPARE(session->seeks, QList<qint64>{seekMs * 1000});
    }

    void aStreamWithoutAWindowCannotBeSeeked()
    {
        PlaybackFixture f;
        auto owned = std::make_unique<RecordingSession>();
        RecordingSession *session = owned.get();
        MediaSessionBridge bridge(*f.registry, std::move(owned));
        f.startPlaying(station(QStringLiteral("s"), QStringLiteral("S")));
        QVERIFY(!session->states.last().canSeek);
        // No duration was reported for this stream, so the length is absent rather than zero.
        QVERIFY(!session->states.last().lengthUs);
        f.engine->clearCalls();
        Q_EMIT session->seekRequested(-30'000'000);
        QVERIFY(f.engine->calls().isEmpty());
        QVERIFY(session->seeks.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMediaSessionBridge)
#include "tst_media_session_bridge.moc"
