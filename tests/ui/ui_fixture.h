/*
 * Constructing a UiFixture starts the service, fills a PlatformServices with fakes, passes both to
 * a Registry as overrides and builds the QML harness on that registry. The fixture keeps its own
 * pointers to the same fakes, so a test can prepare or inspect what the app uses. A test then
 * works the screen through ui and moves time with advance().
 */
#pragma once

// A screen test's world: the app's registry with a scripted service on 127.0.0.1, the scripted
// audio engine, real preferences in a temp dir, virtual time, and the QML harness.
#include "core/core_providers.h"
#include "fake_secure_storage.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"
#include "qml_harness.h"
#include "scripted_audio_engine.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"

#include <QTemporaryDir>

namespace wavelorn::testing {

class RecordingUrlLauncher : public UrlLauncher
{
public:
    bool open(const QUrl &url) override
    {
        opened << url;
        // Reports success for every URL, so callers take their success path and no browser opens.
        return true;
    }
    QList<QUrl> opened;
};

struct UiFixture
{
    // Declared before preferences, so the directory is removed only after the fixture has released
    // its hold on them.
    QTemporaryDir dir;
    ScriptedHttpPeer service;
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::shared_ptr<SettingsPreferences> preferences;
    std::shared_ptr<FakeSecureStorage> secureStorage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
    // Not owned. Null until the createAudioEngine factory runs, then the engine from the latest
    // call; it dangles once that engine's owner destroys it.
    ScriptedAudioEngine *engine = nullptr;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<QmlHarness> ui;

    explicit UiFixture(std::vector<Override> extra = {}, QSize size = {420, 720})
    {
        service.start();
        preferences = std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.conf")));
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = preferences;
        platform->secureStorage = secureStorage;
        platform->urlLauncher = launcher;
        platform->packageInfo = PackageInfo{QStringLiteral("Wavelorn"), QStringLiteral("0.1.0"),
                                            QStringLiteral("abc1234"), QStringLiteral("2026-12-15")};
        // Captures this to publish the raw pointer before ownership passes to the caller.
        platform->createAudioEngine = [this](Scheduler &) -> std::unique_ptr<AudioEngine> {
            auto created = std::make_unique<ScriptedAudioEngine>();
            engine = created.get();
            return created;
        };
        std::vector<Override> overrides{platformProvider.overrideWithValue(platform),
                                        schedulerProvider.overrideWithValue(scheduler),
                                        serviceBaseUrlProvider.overrideWithValue(service.baseUrl())};
        // Extras go after the three built-in overrides, in the order given.
        for (auto &o : extra)
            overrides.push_back(std::move(o));
        registry = std::make_unique<Registry>(std::move(overrides));
        ui = std::make_unique<QmlHarness>(*registry, size);
    }

    ~UiFixture()
    {
        // The harness was built on a reference to the registry, so it goes first. Without these
        // resets, stop() would run while both were still alive, since members are destroyed after
        // this body.
        ui.reset();
        registry.reset();
        service.stop();
    }

    // Advances virtual time and lets the event loop deliver what follows.
    void advance(std::chrono::milliseconds by)
    {
        scheduler->advance(by);
        ui->settle();
    }
};

} // namespace wavelorn::testing
