#pragma once

// The playback controller on the scripted engine, in virtual time, with real preferences in a
// temp file and a scripted service that answers the listen counter (and, for signed-in
// listeners, the token endpoint and the live transports).
#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "fake_secure_storage.h"
#include "account/session_credentials_service.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/alarm_services.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"
#include "scripted_audio_engine.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

namespace wavelorn::testing {

class CountingCrashReporter : public CrashReporter
{
public:
    void start(const CrashReporterSettings &) override {}
    void captureException(const std::exception_ptr &, const QString &context) override { captured << context; }
    QStringList captured;
};

inline RadioStation station(const QString &id, const QString &name, const QString &url = {}, const QString &resolved = {})
{
    RadioStation s;
    s.stationuuid = id;
    s.name = name;
    s.url = url.isEmpty() ? QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(id) : url;
    s.url_resolved = resolved;
    return s;
}

struct PlaybackFixture
{
    QTemporaryDir dir;
    ScriptedHttpPeer service;
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::shared_ptr<SettingsPreferences> preferences;
    std::shared_ptr<CountingCrashReporter> crashes = std::make_shared<CountingCrashReporter>();
    std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
    // Tells the app that the machine woke from sleep.
    std::shared_ptr<AlarmPort> alarmPort = std::make_shared<AlarmPort>();
    ScriptedAudioEngine *engine = nullptr;
    std::unique_ptr<Registry> registry;
    AudioNotifier *notifier = nullptr;
    QList<PlayerState> published;
    Subscription subscription;

    using EngineFactory = std::function<std::unique_ptr<AudioEngine>(Scheduler &)>;

    // With an engine factory the controller gets that engine (the real one) instead of the
    // scripted one, and `engine` stays null. A service URL replaces the scripted service (as
    // service and identity provider). Further overrides go into the registry as well.
    explicit PlaybackFixture(std::optional<double> savedSpeed = std::nullopt, EngineFactory makeEngine = {},
                             QString serviceUrl = {}, std::vector<Override> overrides = {})
    {
        service.start();
        preferences = std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.conf")));
        if (savedSpeed)
            preferences->setValue(QStringLiteral("playbackSpeed"), *savedSpeed);
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = preferences;
        platform->crashReporter = crashes;
        platform->secureStorage = secure;
        platform->alarmPort = alarmPort;
        if (serviceUrl.isEmpty())
            serviceUrl = service.baseUrl();
        platform->createAudioEngine = [this, makeEngine](Scheduler &s) -> std::unique_ptr<AudioEngine> {
            if (makeEngine)
                return makeEngine(s);
            auto created = std::make_unique<ScriptedAudioEngine>();
            engine = created.get();
            return created;
        };
        overrides.insert(overrides.begin(),
                         {platformProvider.overrideWithValue(platform), schedulerProvider.overrideWithValue(scheduler),
                          serviceBaseUrlProvider.overrideWithValue(serviceUrl),
                          oidcSettingsProvider.overrideWithValue(
                              OidcSettings{serviceUrl, QStringLiteral("271828182845904523"),
                                           {QStringLiteral("openid"), QStringLiteral("offline_access")}})});
        registry = std::make_unique<Registry>(std::move(overrides));
        notifier = registry->read(audioPlayerProvider.notifier());
        subscription = registry->listen(audioPlayerProvider,
                                        [this](const auto &, const PlayerState &next) { published << next; });
    }
    const PlayerState &state() const { return notifier->state(); }
    // Signed in with an access token that expires after the given time.
    void signIn(const QString &accessToken, Duration expiresIn, const QString &refreshToken = QStringLiteral("rt-1"))
    {
        const QDateTime expiry = scheduler->clock().now().addMSecs(expiresIn.count());
        registry->read(storeProvider.notifier())->setOidcTokens(accessToken, expiry, refreshToken);
        await(registry->read(sessionCredentialsProvider)->storeRefreshToken(refreshToken));
    }
    // Starts a station and lets the engine report it playing.
    void startPlaying(const RadioStation &s, std::optional<QList<RadioStation>> context = std::nullopt)
    {
        notifier->play(s, context);
        engine->emitPlayerState(false, ProcessingState::Loading);
        engine->emitPlayerState(true, ProcessingState::Ready);
    }
    void streamBreaks() { engine->emitPlayerState(false, ProcessingState::Idle); }
};

// Moves the fixtures' virtual time along with real time (`speed` times as fast, in steps of
// `step`) until the condition holds; false after `timeoutMs` of real time. For tests against
// real peers that really play.
inline bool runAlongRealTime(std::initializer_list<PlaybackFixture *> fixtures, const std::function<bool()> &done,
                             int timeoutMs, int speed = 1, std::chrono::milliseconds step = std::chrono::milliseconds(100))
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(int(step.count()));
        for (PlaybackFixture *f : fixtures)
            f->scheduler->advance(step * speed);
    }
    return true;
}

} // namespace wavelorn::testing
