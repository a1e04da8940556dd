#include "playback/media_session_bridge.h"
#include "playback_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

class RecordingSession : public MediaSession
{
public:
    void publish(const MediaSessionState &state) override { states << state; }
    QList<MediaSessionState> states;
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
        RecordingSession *session = owned.get();
        MediaSessionBridge bridge(*f.registry, std::move(owned));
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
        QCOMPARE(playing.trackId, QStringLiteral("/org/wavelorn/station/s9617a958_0601"));
        QCOMPARE(playing.artUrl, QUrl(QStringLiteral("http://127.0.0.1/logo.png")));
        QVERIFY(playing.canGoNext);
        QVERIFY(!playing.canGoPrevious);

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
        QVERIFY(f.state().station->stationuuid.startsWith(QStringLiteral("adhoc-")));
        QCOMPARE(f.state().station->name, QStringLiteral("127.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestMediaSessionBridge)
#include "tst_media_session_bridge.moc"
