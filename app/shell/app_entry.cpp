/*
 * Brings the application up in a fixed order, runs it and takes it down again. runEntry builds an
 * AppEntry on the given overrides, start() reads the platform services from the registry and loads
 * the main window, and finishPlayback() runs once the event loop has returned. The media bridge,
 * the lifecycle observer and the app object are built on the registry, so they have to go before
 * it. quit() and finishPlayback() meet in beginExit(): whichever comes first starts the player's
 * exit work, and the other finds the same done flag.
 */
#include "shell/app_entry.h"

#include "alarms/alarms_notifier.h"
#include "core/core_providers.h"
#include "core/logging.h"
#include "core/qml_registry.h"
#include "core/timing_trace.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"
#include "playback/media_session_bridge.h"
#include "shell/lifecycle.h"
#include "shell/network_cache_factory.h"
#include "shell/tuneloft_app.h"
#include "shell/tuneloft_bootstrap.h"
#include "theme/style/neu_style.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace wavelorn {

AppEntry::AppEntry(std::vector<Override> overrides) : m_registry(std::make_unique<Registry>(std::move(overrides))) {}

AppEntry::~AppEntry()
{
    // The warm-up callback captures this and reads the registry, so it is cancelled before
    // anything is torn down.
    m_warmUpTimer.cancel();
    m_mediaSession.reset();
    m_app.reset();
    m_lifecycle.reset();
    m_engine.reset();
    m_registry.reset();
}

bool AppEntry::start()
{
    const auto platform = m_registry->read(platformProvider);
    if (platform->crashReporter)
        platform->crashReporter->start(CrashReporterSettings{QStringLiteral(WAVELORN_CRASH_DSN),
                                                             QStringLiteral("production"), 0.0});

    TuneloftBootstrap().start(*m_registry);
    traceTiming("bootstrap-started");
    // Alarms are planned and listened for from the start, whatever screen is open.
    m_registry->read(alarmsProvider.notifier());

    // The desktop's media controls and the player come before the window: media keys and
    // "play this" from elsewhere work while the screens are still being built.
    if (platform->createMediaSession && platform->createAudioEngine) {
        // The factory may return null; then there is no bridge, and later no warm-up either.
        if (auto session = platform->createMediaSession()) {
            m_mediaSession = std::make_unique<MediaSessionBridge>(*m_registry, std::move(session));
            MediaSessionBridge *bridge = m_mediaSession.get();
            QObject::connect(bridge, &MediaSessionBridge::raiseRequested, bridge, [this]() { raiseWindow(); });
            QObject::connect(bridge, &MediaSessionBridge::quitRequested, bridge, [this]() { quit(); });
        }
    }

    selectNeuStyle();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Import path, network factory and registry have to be in place before load(), which creates
    // the QML objects that use them.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->setNetworkAccessManagerFactory(networkCacheFactory());
    attachRegistry(*m_engine, *m_registry);
    m_engine->load(QUrl(QStringLiteral("qrc:/Wavelorn/App/Main.qml")));
    traceTiming("qml-loaded");
    // load() returns no result, so a failure shows only as a missing root window. The lifecycle
    // observer and the app object are not built then, and runEntry returns 1.
    if (!window()) {
        qCCritical(lcShell) << "the main window could not be created";
        return false;
    }
    traceFrames();
    warmUpPlaybackAfterFirstFrame();
    m_lifecycle = std::make_unique<LifecycleObserver>(*m_registry);
    m_app = std::make_unique<TuneloftApp>(*m_registry, *m_registry->read(schedulerProvider));
    return true;
}

void AppEntry::warmUpPlaybackAfterFirstFrame()
{
    // A bridge exists only where the platform can create an audio engine, so this check also
    // covers reading the player below.
    if (!m_mediaSession)
        return;
    QQuickWindow *w = window();
    // The handler must disconnect itself, but its connection exists only after connect() returns;
    // the shared holder lets it see the value assigned afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(w, &QQuickWindow::frameSwapped, w, [this, connection]() {
        // Further frames may already be queued when the first is handled. They find the emptied
        // connection and leave, so the timer is not started again.
        if (!*connection)
            return;
        QObject::disconnect(*connection);
        *connection = {};
        // Once the screen is up and its first data is on its way, not before: drawing it comes first.
        m_warmUpTimer = Timer::singleShot(*m_registry->read(schedulerProvider), warmUpDelay, nullptr, [this]() {
            // Playback may have begun during the 200 ms delay; the engine is warmed up only if the
            // player is still stopped.
            if (m_registry->read(audioPlayerProvider).status == PlayStatus::Stopped)
                m_registry->read(audioPlayerProvider.notifier())->engine().warmUp();
        });
    });
}

void AppEntry::traceFrames()
{
    if (!timingTraceEnabled())
        return;
    QQuickWindow *w = window();
    // The first frame, then the first one drawn after the first catalogue page arrived.
    auto firstSeen = std::make_shared<bool>(false);
    auto homeSeen = std::make_shared<bool>(false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(w, &QQuickWindow::frameSwapped, w, [firstSeen, homeSeen, connection]() {
        // exchange sets the flag and returns its old value, so each point is traced once. If the
        // catalogue page arrives between frames 5 and 6, frame 1 gives "first-frame" and frame 6
        // gives "home-drawn" and disconnects.
        if (!std::exchange(*firstSeen, true))
            traceTiming("first-frame");
        // Swaps are reported from the render thread: two may already be queued here.
        if (timingTraced("catalogue-page") && !std::exchange(*homeSeen, true)) {
            traceTiming("home-drawn");
            QObject::disconnect(*connection);
        }
    });
}

void AppEntry::raiseWindow()
{
    QQuickWindow *w = window();
    if (!w)
        return;
    // showNormal() would take a maximised window out of that state, so it is kept for minimised or
    // hidden ones.
    if (w->visibility() == QWindow::Minimized || !w->isVisible())
        w->showNormal();
    w->raise();
    w->requestActivate();
}

void AppEntry::quit()
{
    // Started before the window closes, so the player can already wind down while the event loop
    // still runs.
    beginExit();
    if (QQuickWindow *w = window())
        w->close();
    QCoreApplication::quit();
}

QQuickWindow *AppEntry::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
}

std::shared_ptr<bool> AppEntry::beginExit()
{
    if (m_exitDone)
        return m_exitDone;
    m_exitDone = std::make_shared<bool>(false);
    // Without an audio engine the player is not read at all, and the exit counts as done at once.
    if (!m_registry->read(platformProvider)->createAudioEngine) {
        *m_exitDone = true;
        return m_exitDone;
    }
    // Player and flag are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while the lambda itself is gone after this statement. A failure sets the
    // flag too, so it does not use up the exit limit.
    [](AudioNotifier *player, std::shared_ptr<bool> done) -> QCoro::Task<> {
        try {
            co_await player->finishForExit();
        } catch (...) {
        }
        *done = true;
    }(m_registry->read(audioPlayerProvider.notifier()), m_exitDone);
    return m_exitDone;
}

void AppEntry::finishPlayback()
{
    const std::shared_ptr<bool> done = beginExit();
    // A few seconds at most: a slow or absent service must not hold the exit up.
    QEventLoop loop;
    // The main loop has ended, so a local one delivers the events the player's coroutine waits
    // for. With the flag set after 50 ms, the tick at about 60 ms ends the wait; if it is never
    // set, the limit of 3000 ms does.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (*done)
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(exitFlushLimitMs, &loop, &QEventLoop::quit);
    if (!*done)
        loop.exec();
}

int runEntry(std::vector<Override> overrides)
{
    AppEntry entry(std::move(overrides));
    if (!entry.start())
        return 1;
    const int code = QGuiApplication::exec();
    entry.finishPlayback();
    return code;
}

} // namespace wavelorn
