// A signed-in listener plays a demo episode of the local service with the real GStreamer engine:
// it seeks, the position reaches the service, the same device started again resumes there, and
// another device of the listener takes playback over. Timers run on virtual time that the test
// moves along with real time.
#include "account/device_identity.h"
#include "devservice/devservice_harness.h"
#include "gst/gst_audio_engine.h"
#include "playback_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Both devices sign in as the same listener and differ by these ids. A device started again must
// reuse the first one.
const QString kThisDevice = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kOtherDevice = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");

// Runs the timers of the listed devices along with real time until done() holds or the timeout
// passes. List each device whose timers matter to the wait, such as one whose heartbeat should
// notice another.
bool waitLive(std::initializer_list<PlaybackFixture *> devices, const std::function<bool()> &done, int timeoutMs)
{
    return runAlongRealTime(devices, done, timeoutMs);
}

} // namespace

class TestPodcastsThroughService : public QObject
{
    Q_OBJECT
    std::unique_ptr<DevService> m_service;
    Tokens m_tokens;
    Podcast m_show;
    QList<PodcastEpisode> m_episodes;
    // The minute-long episode under test: long enough to seek to 30 s and play on, short enough
    // for a test in real time.
    PodcastEpisode m_minute;

    // Builds one device of the listener: a player with the real engine on the fixture's own
    // scheduler, talking to the local service. The id is stored before anything plays, so the
    // first report already carries it.
    std::unique_ptr<PlaybackFixture> device(const QString &deviceId)
    {
        auto f = std::make_unique<PlaybackFixture>(
            std::nullopt, [](Scheduler &s) { return createGstAudioEngine(s); }, m_service->url(QString()).toString());
        f->preferences->setValue(DeviceIdentityService::kDeviceIdKey, deviceId);
        f->signIn(QString::fromLatin1(m_tokens.access), 1h, QString::fromLatin1(m_tokens.refresh));
        return f;
    }

    // Asks the service directly instead of the player, which proves that the save arrived. The id
    // is percent-encoded because it becomes one path segment. A reply without a position reads as
    // 0, and fractions are cut off.
    qint64 savedPosition()
    {
        const QJsonObject reply = jsonObject(m_service->get(
            QStringLiteral("/api/podcasts/episodes/%1/position").arg(QString::fromUtf8(QUrl::toPercentEncoding(m_minute.episode_id))),
            bearer(m_tokens.access)));
        return qint64(reply.value(QLatin1String("position_seconds")).toDouble());
    }

private Q_SLOTS:
    // The order matters: the service must run before anything is asked of it, and device() later
    // relies on the tokens fetched here.
    void initTestCase()
    {
        m_service = std::make_unique<DevService>();
        QVERIFY(m_service->start());
        m_tokens = signIn(*m_service);
        const QJsonArray shows = jsonArray(m_service->get(QStringLiteral("/api/podcasts/shows?limit=50&offset=0")));
        QVERIFY(!shows.isEmpty());
        m_show = Podcast::fromJson(shows.first().toObject());
        const QJsonArray episodes = jsonArray(m_service->get(
            QStringLiteral("/api/podcasts/shows/%1/episodes?limit=50&offset=0")
                .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_show.show_id)))));
        m_episodes = podcastEpisodesFromJson(episodes);
        for (const PodcastEpisode &e : std::as_const(m_episodes))
            if (e.duration_seconds == 60)
                m_minute = e;
        QVERIFY2(!m_minute.episode_id.isEmpty(), "every demo show has a minute-long episode");
    }
    void cleanupTestCase()
    {
        if (m_service)
            QCOMPARE(m_service->stop(), 0);
    }

    void anEpisodeResumesWhereItWasLeftAndYieldsToAnotherDevice()
    {
        auto first = device(kThisDevice);
        first->notifier->playEpisode(m_minute, m_show, m_episodes);
        QVERIFY(waitLive({first.get()}, [&] { return first->state().status == PlayStatus::Playing; }, 30000));
        // Waits until the engine knows the real length, so that the seek to 30 s is judged against
        // it.
        QVERIFY(waitLive({first.get()}, [&] { return first->state().duration && *first->state().duration > 55s; }, 10000));
        first->notifier->seek(30s);
        // Waiting for 31 s, not 30, shows that sound went on after the seek instead of only
        // landing there.
        QVERIFY(waitLive({first.get()}, [&] { return first->state().position && *first->state().position >= 31s; }, 15000));
        await(first->notifier->pause());
        // The save may arrive after pause() has finished, so the service is polled for it.
        QVERIFY(waitLive({first.get()}, [&] { return savedPosition() >= 30; }, 10000));
        await(first->notifier->stop());
        // The first player has to be gone before another one starts under the same id.
        first.reset();

        // The same device, started again, continues where the listener left.
        auto again = device(kThisDevice);
        again->notifier->playEpisode(m_minute, m_show);
        QVERIFY(waitLive({again.get()}, [&] { return again->state().status == PlayStatus::Playing; }, 30000));
        // From the start, 30 s could not be reached by normal playback within this 10 s wait, so
        // passing it means the saved position was used. The 45 s limit rules out a jump too far
        // ahead.
        QVERIFY(waitLive({again.get()}, [&] { return again->state().position && *again->state().position >= 30s; }, 10000));
        QVERIFY(*again->state().position < 45s);

        // Another device of the listener plays: this one stops at its next heartbeat.
        auto other = device(kOtherDevice);
        other->notifier->playEpisode(m_minute, m_show);
        // Both devices are listed, so the heartbeat of the earlier one keeps running while the new
        // one starts.
        QVERIFY(waitLive({again.get(), other.get()}, [&] { return other->state().status == PlayStatus::Playing; }, 30000));
        QVERIFY(waitLive({again.get(), other.get()}, [&] { return again->state().status == PlayStatus::Stopped; }, 30000));
        // Only the beginning is compared, since the rest is the name of the machine running the
        // test.
        QVERIFY2(again->state().takeoverNotice.value_or(QString()).startsWith(QLatin1String("Playback moved to ")),
                 qPrintable(again->state().takeoverNotice.value_or(QStringLiteral("<none>"))));
        // Only one side may yield: the device that took over must not stop in its turn.
        QCOMPARE(other->state().status, PlayStatus::Playing);
        await(other->notifier->stop());
    }
};

QTEST_MAIN(TestPodcastsThroughService)
#include "tst_podcasts_through_service.moc"
