// A signed-in listener plays a demo station of the local service with the real GStreamer engine.
// The controller's timers run on virtual time that the test moves along with real time.
#include "devservice/devservice_harness.h"
#include "devservice/stream_checks.h"
#include "gst/gst_audio_engine.h"
#include "playback_fixture.h"

#include <QDeadlineTimer>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");

bool waitLive(PlaybackFixture &f, const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(250);
        f.scheduler->advance(250ms);
    }
    return true;
}

} // namespace

class TestLiveThroughService : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    RadioStation m_melody;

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
        m_service = std::make_unique<DevService>(QStringList{
            QStringLiteral("--title-interval"), QStringLiteral("3"), QStringLiteral("--fault"), QStringLiteral("/api/radio/hls/start=502")});
        QVERIFY(m_service->start());
        m_melody = RadioStation::fromJson(jsonObject(m_service->get(QStringLiteral("/api/radio/stations/") + kMelody)));
        QVERIFY(!m_melody.playUrl().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(*m_service, QUrl(m_melody.playUrl())), 20000);
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_service->stop(), 0);
    }

    void plainStationPlaysThroughTheRelayWhenPackagingFails()
    {
        auto f = signedInFixture();
        f->notifier->play(m_melody);
        QVERIFY(waitLive(*f, [&] { return f->state().status == PlayStatus::Playing; }, 60000));
        QVERIFY(!f->state().liveSeekable);
        QVERIFY(!f->notifier->liveTransports().hlsStationKey());
        QCOMPARE(f->notifier->liveTransports().relaySource(), std::optional<QString>(m_melody.playUrl()));
        QVERIFY(f->notifier->liveTransports().relaySid());
        // The relay passes the station's titles through.
        QVERIFY(waitLive(*f, [&] { return f->state().streamTitle.has_value(); }, 30000));
        await(f->notifier->stop());
        QVERIFY(!f->notifier->liveTransports().relaySid());
        QCOMPARE(f->state().status, PlayStatus::Stopped);
    }
};

QTEST_GUILESS_MAIN(TestLiveThroughService)
#include "tst_live_through_service.moc"
