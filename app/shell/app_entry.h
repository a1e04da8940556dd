#pragma once

#include "core/registry.h"
#include "core/scheduler.h"
#include "platform/platform_services.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

namespace wavelorn {

class LifecycleObserver;
class MediaSessionBridge;
class TuneloftApp;

// The application module's entry: crash reporting first, then the provider registry (no
// overrides in the app; tests pass theirs), the start-up steps, the main window and the
// application-wide reactions.
class AppEntry
{
public:
    explicit AppEntry(std::vector<Override> overrides = {});
    ~AppEntry();

    // False when the main window could not be created.
    bool start();

    // What the desktop's media controls ask of the app as a whole.
    void raiseWindow();
    // Closes the window, which ends the application (and saves its state).
    void quit();
    // After the event loop: stops playback and lets the service hear where it ended.
    void finishPlayback();
    static constexpr int exitFlushLimitMs = 3000;
    static constexpr Duration warmUpDelay = std::chrono::milliseconds(200);

    Registry &registry() { return *m_registry; }
    QQuickWindow *window() const;
    QQmlApplicationEngine &engine() { return *m_engine; }
    TuneloftApp *app() const { return m_app.get(); }

private:
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<LifecycleObserver> m_lifecycle;
    std::unique_ptr<TuneloftApp> m_app;
    std::unique_ptr<MediaSessionBridge> m_mediaSession;
    // Set once the exit began; true once playback finished for it.
    std::shared_ptr<bool> m_exitDone;

    std::shared_ptr<bool> beginExit();
    // With the timing trace on: the first frame and the first with the catalogue on it.
    void traceFrames();
    void warmUpPlaybackAfterFirstFrame();
    Timer m_warmUpTimer;
};

// What the host calls once the platform services are registered, with them, its one scheduler
// and the command line's settings as overrides; returns the exit status.
int runEntry(std::vector<Override> overrides);

} // namespace wavelorn
