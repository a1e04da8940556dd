// Casting to the development speaker: a real wavelorn-devspeaker process on an address of its own
// plays what the playback controller sends it, fetching the audio from the local service. The
// controller has the real GStreamer engine and koru; its timers run on virtual time that the test
// moves along with real time wherever the speaker really plays.
#include "account/device_identity.h"
#include "cast/sonos_notifier.h"
#include "devservice/devservice_harness.h"
#include "devservice/stream_checks.h"
#include "devspeaker/devspeaker_process.h"
#include "gst/gst_audio_engine.h"
#include "koru.h"
#include "playback_fixture.h"
#include "zone_group_state.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace std::chrono;

namespace {

const QString kSpeakerIp = QStringLiteral("127.0.26.2");
const QString kRoom = QStringLiteral("Living Room");
const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");
const QString kThisDevice = QStringLiteral("cccccccc-0000-4000-8000-000000000026");
const QString kUnreachable = QStringLiteral("Could not reach Living Room - it may still be playing.");
const QString kFallback = QStringLiteral("Couldn't reach Living Room from this network \u2014 playing on this device instead.");

// "Scan for speakers" over the speaker's own /30 network. No SSDP: a search from this computer's
// interfaces would leave the machine.
SpeakerSearch loopbackSearch()
{
    SpeakerSearch search = speakerSearchFor({QStringLiteral("127.0.26.0/30")});
    search.discover.interfaces = QList<QHostAddress>();
    return search;
}

// Moves virtual time `speed` times as fast as real time until the condition holds. Faster than
// real time only where every request's time limit still covers a loopback round trip.
bool run(PlaybackFixture &f, const std::function<bool()> &done, int timeoutMs, int speed = 1)
{
    return runAlongRealTime({&f}, done, timeoutMs, speed);
}

template<typename T>
bool finish(PlaybackFixture &f, QCoro::Task<T> task, int timeoutMs = 20000)
{
    auto outcome = start(std::move(task));
    return run(f, [&] { return outcome->done; }, timeoutMs) && !outcome->error;
}

int hmsSeconds(const QString &hms)
{
    const QStringList parts = hms.split(QLatin1Char(':'));
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : -1;
}

std::optional<int> wholeSeconds(const std::optional<Duration> &d)
{
    if (!d)
        return std::nullopt;
    return int(duration_cast<std::chrono::seconds>(*d).count());
}

} // namespace

class TestCastThroughSpeaker : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<DevSpeakerProcess> m_speaker;
    Tokens m_tokens;
    RadioStation m_melody;
    Podcast m_show;
    QList<PodcastEpisode> m_episodes;
    PodcastEpisode m_minute;

    std::unique_ptr<PlaybackFixture> caster()
    {
        koru::Koru::forAddress(kSpeakerIp).zoneGroupState().clearZoneGroups();
        auto f = std::make_unique<PlaybackFixture>(
            std::nullopt, [](Scheduler &s) { return createGstAudioEngine(s); }, m_service->url(QString()).toString(),
            std::vector<Override>{speakerSearchProvider.overrideWithValue(loopbackSearch())});
        // One device throughout: an earlier test's record never takes playback over.
        f->preferences->setValue(DeviceIdentityService::kDeviceIdKey, kThisDevice);
        f->signIn(QString::fromLatin1(m_tokens.access), 1h, QString::fromLatin1(m_tokens.refresh));
        return f;
    }

    static SonosNotifier *sonos(PlaybackFixture &f) { return f.registry->read(sonosProvider.notifier()); }

    // Scans and picks the development speaker from the list, as the output picker does.
    static bool pickSpeaker(PlaybackFixture &f)
    {
        if (!finish(f, sonos(f)->discoverSpeakers()))
            return false;
        sonos(f)->selectTargetById(kSpeakerIp);
        return sonos(f)->state().activeTarget.isSpeaker();
    }

    // Stops what plays and lets the last requests finish before the controller goes.
    static void wrapUp(PlaybackFixture &f)
    {
        finish(f, f.notifier->stop());
        run(f, [] { return false; }, 300);
    }

    // What the speaker itself says ("state", "uri", "position", "title"...).
    QMap<QString, QString> speakerStatus()
    {
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://%1:1400/dev/status").arg(kSpeakerIp));
        QMap<QString, QString> fields;
        const HttpResponse response = m_service->request(std::move(request));
        for (const QString &line : QString::fromUtf8(response.body).split(QLatin1Char('\n'))) {
            const qsizetype colon = line.indexOf(QLatin1String(": "));
            if (colon > 0)
                fields.insert(line.left(colon), line.mid(colon + 2));
        }
        return fields;
    }
    int audioStarts() { return int(m_speaker->log().count(QLatin1String("audio flowing: first buffer at the sink"))); }
    void stopAtTheSpeaker()
    {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(QStringLiteral("http://%1:1400/dev/stop").arg(kSpeakerIp));
        request.body = QByteArray();
        QCOMPARE(m_service->request(std::move(request)).status, 200);
    }
    QJsonObject savedPosition()
    {
        return jsonObject(m_service->get(QStringLiteral("/api/podcasts/episodes/%1/position")
                                             .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_minute.episode_id))),
                                         bearer(m_tokens.access)));
    }
    // What the service says the station announces now.
    QString announcedTitle(const PlaybackFixture &f)
    {
        const std::optional<QString> playlist = f.notifier->liveTransports().hlsPlaylistUrl();
        if (!playlist)
            return {};
        HttpRequest request;
        request.url = QUrl(*playlist).resolved(QUrl(QStringLiteral("now-playing")));
        return jsonObject(m_service->request(std::move(request))).value(QLatin1String("title")).toString();
    }
    // The address the speaker is sent for the station, S seconds behind live.
    QString atUri(const QString &key, int back) const
    {
        return QStringLiteral("hls-radio://127.0.0.1:%1/api/radio/hls/%2/at?back=%3").arg(m_service->port()).arg(key).arg(back);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<DevService>(QStringList{
            QStringLiteral("--title-interval"), QStringLiteral("3"), QStringLiteral("--hls-segment"), QStringLiteral("1"),
            QStringLiteral("--hls-window"), QStringLiteral("60"), QStringLiteral("--keepalive-timeout"), QStringLiteral("300")});
        QVERIFY(m_service->start());
        m_tokens = signIn(*m_service);

        m_melody = RadioStation::fromJson(jsonObject(m_service->get(QStringLiteral("/api/radio/stations/") + kMelody)));
        QVERIFY(!m_melody.playUrl().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(*m_service, QUrl(m_melody.playUrl())), 20000);
        // The station's packaging starts now, so that its rewind window has grown by the time the
        // speaker is paused; the controller joins this session.
        const HttpResponse hls = m_service->send(
            "POST", QStringLiteral("/api/radio/hls/start"),
            QJsonDocument(QJsonObject{{QStringLiteral("url"), m_melody.playUrl()}}).toJson(QJsonDocument::Compact),
            bearer(m_tokens.access));
        QCOMPARE(hls.status, 200);
        m_speaker = std::make_unique<DevSpeakerProcess>(
            kSpeakerIp, QStringList{QStringLiteral("--name"), kRoom, QStringLiteral("--report-interval"), QStringLiteral("1")});
        QVERIFY(m_speaker->start());

        const QJsonArray shows = jsonArray(m_service->get(QStringLiteral("/api/podcasts/shows?limit=50&offset=0")));
        QVERIFY(!shows.isEmpty());
        m_show = Podcast::fromJson(shows.first().toObject());
        m_episodes = podcastEpisodesFromJson(jsonArray(m_service->get(
            QStringLiteral("/api/podcasts/shows/%1/episodes?limit=50&offset=0")
                .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_show.show_id))))));
        for (const PodcastEpisode &e : std::as_const(m_episodes))
            if (e.duration_seconds == 60)
                m_minute = e;
        QVERIFY2(!m_minute.episode_id.isEmpty(), "every demo show has a minute-long episode");
    }

    // A test that pulled the speaker's plug plugs it in again.
    void cleanup()
    {
        if (m_speaker && !m_speaker->isRunning())
            QVERIFY(m_speaker->start());
    }

    void cleanupTestCase()
    {
        if (m_speaker)
            QCOMPARE(m_speaker->stop(), 0);
        if (m_service)
            QCOMPARE(m_service->stop(), 0);
    }

    void scanForSpeakersListsTheSpeakerByName()
    {
        auto f = caster();
        auto search = start(sonos(*f)->discoverSpeakers());
        QVERIFY(sonos(*f)->state().isDiscovering);
        QVERIFY(run(*f, [&] { return search->done; }, 20000));
        QVERIFY(!sonos(*f)->state().isDiscovering);
        QStringList rows;
        for (const OutputTarget &t : sonos(*f)->state().speakers)
            rows << t.id + QLatin1Char(' ') + t.name;
        QCOMPARE(rows, (QStringList{QStringLiteral("local This device"), kSpeakerIp + QLatin1Char(' ') + kRoom}));
        QCOMPARE(sonos(*f)->state().activeTarget, OutputTarget::local());
    }

    // The episode's progress follows the speaker's own position, through a seek and a pause; the
    // speaker stopped mid-way shows stopped, one that played it to the end paused at the end.
    void anEpisodeOnTheSpeakerSeeksAndReportsItsPosition()
    {
        auto f = caster();
        QVERIFY(pickSpeaker(*f));
        const int starts = audioStarts();
        f->notifier->playEpisode(m_minute, m_show, m_episodes);
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing; }, 30000));
        QCOMPARE(speakerStatus().value(QStringLiteral("uri")), m_minute.audio_url);
        QVERIFY(run(*f, [&] { return audioStarts() > starts; }, 20000));
        QVERIFY(run(*f, [&] { return wholeSeconds(f->state().duration) == 60; }, 10000));

        QVERIFY(finish(*f, f->notifier->seek(30s)));
        QVERIFY(run(*f, [&] { return f->state().position && *f->state().position >= 32s; }, 15000));
        QVERIFY(*f->state().position < 50s);

        QVERIFY(finish(*f, f->notifier->pause()));
        QCOMPARE(f->state().status, PlayStatus::Paused);
        QCOMPARE(speakerStatus().value(QStringLiteral("state")), QStringLiteral("PAUSED_PLAYBACK"));
        run(*f, [] { return false; }, 2500);
        const int pausedAt = hmsSeconds(speakerStatus().value(QStringLiteral("position")));
        QCOMPARE(wholeSeconds(f->state().position), std::optional<int>(pausedAt));

        QVERIFY(finish(*f, f->notifier->resume()));
        QCOMPARE(f->state().status, PlayStatus::Playing);
        QVERIFY(run(*f, [&] { return wholeSeconds(f->state().position) >= pausedAt + 2; }, 10000));

        stopAtTheSpeaker();
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Stopped; }, 10000, 4));
        QVERIFY(!savedPosition().value(QLatin1String("completed")).toBool());

        // Played to its end there, it stays paused at its end and counts as heard.
        f->notifier->playEpisode(m_minute, m_show, m_episodes);
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing; }, 30000));
        QVERIFY(finish(*f, f->notifier->seek(56s)));
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Paused; }, 20000));
        QCOMPARE(wholeSeconds(f->state().position), std::optional<int>(60));
        QVERIFY(run(*f, [&] { return savedPosition().value(QLatin1String("completed")).toBool(); }, 10000));
        QCOMPARE(speakerStatus().value(QStringLiteral("state")), QStringLiteral("STOPPED"));
        wrapUp(*f);
    }

    // Choosing the speaker while the station plays here moves it there, at the listener's volume,
    // which then follows the slider; choosing this device again stops the speaker and plays here.
    void changingTheOutputMovesTheStation()
    {
        auto f = caster();
        f->notifier->play(m_melody);
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing; }, 60000));
        QVERIFY(f->state().liveSeekable);
        const int starts = audioStarts();
        QVERIFY(pickSpeaker(*f));
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing && f->state().sonosDvrActive; }, 30000));
        QVERIFY(run(*f, [&] { return audioStarts() > starts; }, 20000));
        QCOMPARE(speakerStatus().value(QStringLiteral("volume")), QString::number(std::lround(f->state().volume * 100)));
        QVERIFY(finish(*f, f->notifier->setVolume(0.5)));
        QTRY_COMPARE(speakerStatus().value(QStringLiteral("volume")), QStringLiteral("50"));

        sonos(*f)->selectTarget(OutputTarget::local());
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing && f->state().liveSeekable; }, 30000));
        QVERIFY(!f->state().sonosDvrActive);
        QTRY_COMPARE(speakerStatus().value(QStringLiteral("state")), QStringLiteral("STOPPED"));
        wrapUp(*f);
    }

    // At its end time the sleep timer stops the speaker, which then says so itself.
    void theSleepTimerStopsTheSpeakerAtItsEndTime()
    {
        auto f = caster();
        QVERIFY(pickSpeaker(*f));
        f->notifier->play(m_melody);
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing; }, 60000));
        f->notifier->setSleepTimer(1min);
        const QDateTime endsAt = *f->state().sleepTimerEndsAt;
        QVERIFY(run(*f, [&] { return f->scheduler->clock().now().msecsTo(endsAt) <= 1000; }, 30000, 5));
        const QString before = speakerStatus().value(QStringLiteral("state"));
        QCOMPARE(f->state().status, PlayStatus::Playing);
        // PLAYING, or TRANSITIONING while it refills at the live edge.
        QVERIFY2(before != QLatin1String("STOPPED"), qPrintable(before));
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Stopped; }, 5000));
        QVERIFY(f->scheduler->clock().now() >= endsAt);
        QTRY_COMPARE(speakerStatus().value(QStringLiteral("state")), QStringLiteral("STOPPED"));
        QVERIFY(!f->state().errorNotice);
        wrapUp(*f);
    }

    // The station plays on the speaker with its title; paused, the speaker stops and the rewind
    // strip drifts back; resumed, the speaker plays the station that much behind live; stopped at
    // the speaker, the app shows it stopped.
    void aStationPlaysOnTheSpeakerAndResumesBehindLive()
    {
        auto f = caster();
        QVERIFY(pickSpeaker(*f));
        const int starts = audioStarts();
        f->notifier->play(m_melody);
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing; }, 60000));
        QVERIFY(run(*f, [&] { return audioStarts() > starts; }, 20000));
        const std::optional<QString> key = f->notifier->liveTransports().hlsStationKey();
        QVERIFY(key);
        QCOMPARE(speakerStatus().value(QStringLiteral("uri")), atUri(*key, 0));
        QVERIFY(f->state().sonosDvrActive);
        QCOMPARE(f->state().sonosDvrBackSec, 18);

        // The speaker has no titles from the packaged stream: they come from the service's side
        // channel, and are the ones the station announces at the time.
        QVERIFY(run(*f, [&] { return f->state().streamTitle && *f->state().streamTitle == announcedTitle(*f); }, 40000));

        // The window poll finds room for the pause.
        QVERIFY(run(*f, [&] { return f->state().sonosDvrWindowSec >= 18 + 6 + 2; }, 40000, 2));
        QVERIFY(finish(*f, f->notifier->pause()));
        QCOMPARE(f->state().status, PlayStatus::Paused);
        QCOMPARE(speakerStatus().value(QStringLiteral("state")), QStringLiteral("STOPPED"));
        QVERIFY(run(*f, [&] { return f->state().sonosDvrBackSec >= 18 + 6; }, 15000));

        const int beforeResume = audioStarts();
        QVERIFY(finish(*f, f->notifier->resume()));
        QCOMPARE(f->state().status, PlayStatus::Playing);
        const QString uri = speakerStatus().value(QStringLiteral("uri"));
        QVERIFY2(uri.startsWith(atUri(*key, 0).chopped(1)), qPrintable(uri));
        const int back = uri.mid(uri.lastIndexOf(QLatin1Char('=')) + 1).toInt();
        QVERIFY2(back >= 6 && back <= 30, qPrintable(uri));
        QVERIFY(f->state().sonosDvrActive);
        QVERIFY(f->state().sonosDvrBackSec >= 18 + back);
        QVERIFY(run(*f, [&] { return audioStarts() > beforeResume; }, 20000));

        stopAtTheSpeaker();
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Stopped; }, 15000, 4));
        QVERIFY(!f->state().errorNotice);
        wrapUp(*f);
    }

    // A speaker whose plug is pulled while it plays: the listener is told it could not be reached,
    // by the polls or at the pause, and the state keeps what it showed; stopping says so again;
    // the next station plays on this device.
    void aKilledSpeakerIsReportedAndTheNextStartPlaysHere_data()
    {
        QTest::addColumn<bool>("episode");
        QTest::addColumn<bool>("paused");
        QTest::newRow("station, left alone") << false << false;
        QTest::newRow("station, paused") << false << true;
        QTest::newRow("episode, left alone") << true << false;
    }
    void aKilledSpeakerIsReportedAndTheNextStartPlaysHere()
    {
        QFETCH(bool, episode);
        QFETCH(bool, paused);
        auto f = caster();
        QVERIFY(pickSpeaker(*f));
        if (episode)
            f->notifier->playEpisode(m_minute, m_show, m_episodes);
        else
            f->notifier->play(m_melody);
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing; }, 60000));

        m_speaker->kill();
        if (paused)
            QVERIFY(finish(*f, f->notifier->pause()));
        else
            QVERIFY(run(*f, [&] { return f->state().errorNotice.has_value(); }, 10000, 4));
        QCOMPARE(f->state().errorNotice, std::optional<QString>(kUnreachable));
        QCOMPARE(f->state().status, PlayStatus::Playing);
        QVERIFY(sonos(*f)->state().activeTarget.isSpeaker());

        QVERIFY(finish(*f, f->notifier->stop()));
        QCOMPARE(f->state().status, PlayStatus::Stopped);
        QCOMPARE(f->state().errorNotice, std::optional<QString>(kUnreachable));

        f->notifier->play(m_melody);
        QVERIFY(run(*f, [&] { return f->state().status == PlayStatus::Playing; }, 60000));
        QCOMPARE(sonos(*f)->state().activeTarget, OutputTarget::local());
        QCOMPARE(f->state().errorNotice, std::optional<QString>(kFallback));
        QVERIFY(f->state().liveSeekable);
        wrapUp(*f);
    }
};

QTEST_GUILESS_MAIN(TestCastThroughSpeaker)
#include "tst_cast_through_speaker.moc"
