// Episodes as a listener starts them: from playEpisode (signed in, so the resume point is asked
// for) to the first audio at the sink, and from a seek to the audio at the new place. The real
// controller and GStreamer engine against the local service's demo episodes; prints min,
// median and max over the runs. Audio goes to PulseAudio when PULSE_SERVER is set, else to a
// clocked fake sink.
//
//     build/release/bench/bench_episode_start [runs]
#include "account/account_providers.h"
#include "account/device_identity.h"
#include "account/session_credentials_service.h"
#include "core/core_providers.h"
#include "core/timing_trace.h"
#include "core/virtual_time.h"
#include "devservice/devservice_harness.h"
#include "fake_secure_storage.h"
#include "gst/gst_audio_engine.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"
#include "services/settings_preferences.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

struct Device
{
    QTemporaryDir dir;
    std::shared_ptr<QtScheduler> scheduler = std::make_shared<QtScheduler>();
    std::unique_ptr<Registry> registry;
    AudioNotifier *player = nullptr;

    Device(const QString &serviceUrl, const Tokens &tokens)
    {
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.conf")));
        platform->secureStorage = std::make_shared<FakeSecureStorage>();
        platform->createAudioEngine = [](Scheduler &s) { return createGstAudioEngine(s); };
        registry = std::make_unique<Registry>(std::vector<Override>{
            platformProvider.overrideWithValue(std::shared_ptr<const PlatformServices>(platform)),
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(scheduler)),
            serviceBaseUrlProvider.overrideWithValue(serviceUrl)});
        registry->read(storeProvider.notifier())
            ->setOidcTokens(QString::fromLatin1(tokens.access), QDateTime::currentDateTimeUtc().addSecs(3600),
                            QString::fromLatin1(tokens.refresh));
        player = registry->read(audioPlayerProvider.notifier());
        player->engine().warmUp();
        QTest::qWait(1000);
    }
};

// Milliseconds from `since` until the event is traced after it; -1 when it is not within 10 s.
double waitForEvent(const char *event, double since)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (const auto at = timingTracedAtMs(event); at && *at >= since)
            return *at - since;
        QTest::qWait(2);
    }
    return -1;
}

void report(const char *what, QList<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty() || values.first() < 0) {
        std::printf("%-44s  not measured\n", what);
        return;
    }
    std::printf("%-44s  %8.3f %8.3f %8.3f  %lld\n", what, values.first() / 1000, values.at(values.size() / 2) / 1000,
                values.last() / 1000, qlonglong(values.size()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("WAVELORN_TIMING", "1");
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") && qEnvironmentVariableIsEmpty("WAVELORN_AUDIO_SINK"))
        qputenv("WAVELORN_AUDIO_SINK", "fakesink sync=true");
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    DevService service;
    if (!service.start())
        return 1;
    const Tokens tokens = signIn(service);
    const QJsonArray shows = jsonArray(service.get(QStringLiteral("/api/podcasts/shows?limit=50&offset=0")));
    QList<QPair<Podcast, PodcastEpisode>> episodes;
    for (const QJsonValue &value : shows) {
        const Podcast show = Podcast::fromJson(value.toObject());
        const QList<PodcastEpisode> list = podcastEpisodesFromJson(jsonArray(service.get(
            QStringLiteral("/api/podcasts/shows/%1/episodes?limit=50&offset=0").arg(show.show_id))));
        for (const PodcastEpisode &e : list)
            if (e.duration_seconds && *e.duration_seconds >= 60 && *e.duration_seconds <= 600
                && e.audio_url.endsWith(QLatin1String(".mp3")))
                episodes.append({show, e});
    }
    if (episodes.size() < runs) {
        std::fprintf(stderr, "not enough short MP3 episodes (%lld)\n", qlonglong(episodes.size()));
        return 1;
    }
    // The service makes an episode's audio on its first request: that is not the player's time.
    for (int i = 0; i < runs; ++i)
        service.get(QUrl(episodes.at(i).second.audio_url).path());

    QList<double> starts;
    QList<double> seeks;
    for (int i = 0; i < runs; ++i) {
        Device device(service.url(QString()).toString(), tokens);
        const auto &[show, episode] = episodes.at(i);
        const double asked = timingNowMs();
        device.player->playEpisode(episode, show);
        starts << waitForEvent("first-audio", asked);
        QTest::qWait(1500);
        const double seekAsked = timingNowMs();
        device.player->seek(std::chrono::seconds(40));
        seeks << waitForEvent("seek-audio", seekAsked);
        QTest::qWait(300);
        blockOn(device.player->stop());
    }
    std::printf("%-44s  %8s %8s %8s  runs\n", "", "min", "median", "max");
    report("playEpisode → first audio, with resume (s)", starts);
    report("seek within an episode → audio there (s)", seeks);
    return service.stop() == 0 ? 0 : 1;
}
