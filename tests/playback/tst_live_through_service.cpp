// A signed-in listener plays a demo station of the local service with the real GStreamer engine,
// through the service's HLS packaging or its relay. The controller's timers run on virtual time
// that the test moves along with real time, so the stall watch sees the service's real playlist.
#include "devservice/devservice_harness.h"
#include "devservice/stream_checks.h"
#include "gst/gst_audio_engine.h"
#include "playback_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");

// Gives up after timeoutMs and then returns false, so callers wrap it in QVERIFY. The condition is
// tested repeatedly and should only read state.
bool waitLive(PlaybackFixture &f, const std::function<bool()> &done, int timeoutMs)
{
    return runAlongRealTime({&f}, done, timeoutMs, 1, 250ms);
}

} // namespace

// One service process is shared by the tests, while each test builds its own player fixture. A
// test must therefore undo what it changes in the service, but player state does not carry over.
class TestLiveThroughService : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    // Filled once in initTestCase from the service's own JSON. Its play URL is also the relay
    // source that the relay test expects.
    RadioStation m_melody;

    // Needs m_service already started, because both the base URL and the tokens come from it. The
    // caller owns the fixture.
    std::unique_ptr<PlaybackFixture> signedInFixture()
    {
        auto f = std::make_unique<PlaybackFixture>(
            std::nullopt, [](Scheduler &s) { return createGstAudioEngine(s); }, m_service->url(QString()).toString());
        const Tokens tokens = signIn(*m_service);
        f->signIn(QString::fromLatin1(tokens.access), 1h, QString::fromLatin1(tokens.refresh));
        return f;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The rewind test waits for a duration of at least 34 s, so the window of 45 with segments
        // of 1 has to stay above that. Titles at interval 3 leave ample room in the 30 s title
        // waits.
        m_service = std::make_unique<DevService>(QStringList{
            QStringLiteral("--title-interval"), QStringLiteral("3"), QStringLiteral("--hls-segment"), QStringLiteral("1"),
            QStringLiteral("--hls-window"), QStringLiteral("45"), QStringLiteral("--keepalive-timeout"), QStringLiteral("300")});
        QVERIFY(m_service->start());
        m_melody = RadioStation::fromJson(jsonObject(m_service->get(QStringLiteral("/api/radio/stations/") + kMelody)));
        QVERIFY(!m_melody.playUrl().isEmpty());
        // Waits for the mount before any test plays it, so that service start-up does not use up
        // the tests' own timeouts.
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(*m_service, QUrl(m_melody.playUrl())), 20000);
    }

    void cleanupTestCase()
    {
        // Qt Test calls this even when initTestCase failed. A non-zero result from stop fails the
        // run although the tests passed.
        QCOMPARE(m_service->stop(), 0);
    }

    // Qt Test does not run this as a test, since it takes parameters and returns a value. Without
    // a body argument the request carries an empty JSON object.
    HttpResponse admin(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return m_service->send(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                               HttpHeaders{{"X-Admin-Token", m_service->adminToken()}, {"Content-Type", "application/json"}});
    }

    void demoStationPlaysThroughHlsWithTitlesAndRewind()
    {
        auto f = signedInFixture();
        f->notifier->play(m_melody);
        QVERIFY(waitLive(*f, [&] { return f->state().status == PlayStatus::Playing; }, 90000));
        // A station key without a relay id shows that HLS packaging carries the audio, not the
        // relay.
        QVERIFY(f->state().liveSeekable);
        QVERIFY(f->notifier->liveTransports().hlsStationKey());
        QVERIFY(!f->notifier->liveTransports().relaySid());

        // Titles come from the side channel (the engine reads none from HLS).
        QVERIFY(waitLive(*f, [&] { return f->state().streamTitle.has_value(); }, 30000));

        // The window grows until thirty seconds can be rewound.
        QVERIFY(waitLive(*f, [&] { return f->state().duration && *f->state().duration >= 34s; }, 90000));
        QVERIFY(f->state().liveDvrAvailable());
        // A snapshot, since the duration can still change. With a window of 34 s, the next wait
        // needs a position beyond 26 s, so the rewind starts near the live edge.
        const Duration window = *f->state().duration;
        QVERIFY(waitLive(*f, [&] { return f->state().position && *f->state().position > window - 8s; }, 20000));

        f->notifier->dvrNudge(-30);
        // The gap is taken from the current duration because the window moves during the wait.
        // More than 20 s is enough: the nudge need not land exactly 30 s back.
        QVERIFY(waitLive(*f, [&] {
            const PlayerState &s = f->state();
            return s.status == PlayStatus::Playing && s.position && s.duration && *s.duration - *s.position > 20s;
        }, 20000));

        f->notifier->dvrNudge(30);
        // The 12 s limit is well below the 20 s gap just reached, so this cannot pass until the
        // forward nudge has taken effect.
        QVERIFY(waitLive(*f, [&] {
            const PlayerState &s = f->state();
            return s.status == PlayStatus::Playing && s.position && s.duration && *s.duration - *s.position < 12s;
        }, 20000));
        await(f->notifier->stop());
        QVERIFY(!f->notifier->liveTransports().hlsStationKey());
    }

    void killedPackagingSessionIsRecovered()
    {
        auto f = signedInFixture();
        f->notifier->play(m_melody);
        QVERIFY(waitLive(*f, [&] { return f->state().status == PlayStatus::Playing; }, 90000));
        // Copied before the kill, so that the old session's key can be told from its successor's.
        const QString key = *f->notifier->liveTransports().hlsStationKey();

        QCOMPARE(admin("POST", QStringLiteral("/_dev/hls/kill"),
                       {{QStringLiteral("stationKey"), key}, {QStringLiteral("mode"), QStringLiteral("kill")}})
                     .status,
                 200);
        // Either the stall watch or the engine notices; the station comes back on a new session.
        QVERIFY(waitLive(*f, [&] {
            // Status alone would not do, as the player may still report Playing just after the
            // kill. The old key fails, no key fails, and only a different key passes.
            const auto now = f->notifier->liveTransports().hlsStationKey();
            return f->state().status == PlayStatus::Playing && now && *now != key;
        }, 90000));
        QVERIFY(f->state().liveSeekable);
        QVERIFY(!f->state().errorNotice);
        await(f->notifier->stop());
    }

    void plainStationPlaysThroughTheRelayWhenPackagingFails()
    {
        // Set before play, so the first packaging request already gets the 502. Dividing by 100
        // accepts any 2xx answer from the admin call.
        QCOMPARE(admin("POST", QStringLiteral("/_dev/faults"),
                       {{QStringLiteral("path"), QStringLiteral("/api/radio/hls/start")},
                        {QStringLiteral("mode"), QStringLiteral("status")},
                        {QStringLiteral("status"), 502},
                        {QStringLiteral("method"), QStringLiteral("POST")}})
                     .status / 100,
                 2);
        auto f = signedInFixture();
        f->notifier->play(m_melody);
        QVERIFY(waitLive(*f, [&] { return f->state().status == PlayStatus::Playing; }, 60000));
        QVERIFY(!f->state().liveSeekable);
        QVERIFY(!f->notifier->liveTransports().hlsStationKey());
        // Comparing with a filled optional also fails when no relay source is set.
        QCOMPARE(f->notifier->liveTransports().relaySource(), std::optional<QString>(m_melody.playUrl()));
        QVERIFY(f->notifier->liveTransports().relaySid());
        // The relay passes the station's titles through.
        QVERIFY(waitLive(*f, [&] { return f->state().streamTitle.has_value(); }, 30000));
        await(f->notifier->stop());
        QVERIFY(!f->notifier->liveTransports().relaySid());
        QCOMPARE(f->state().status, PlayStatus::Stopped);
        // The fault lives in the shared service and would outlast this test's fixture, so it is
        // removed here.
        QCOMPARE(admin("DELETE", QStringLiteral("/_dev/faults")).status / 100, 2);
    }
};

QTEST_GUILESS_MAIN(TestLiveThroughService)
#include "tst_live_through_service.moc"
