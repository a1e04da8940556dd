#pragma once

#include "core/registry.h"
#include "shell/lifecycle.h"
#include "shell/proactive_refresh.h"

#include <QObject>

namespace wavelorn {

// The app root's application-wide reactions that belong to no screen: foreground and background
// changes, silent sign-in, the proactive token refresh and the expired-session banner. Lives
// until the app exits.
class TuneloftApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sessionBannerVisible READ sessionBannerVisible NOTIFY sessionBannerVisibleChanged)
public:
    TuneloftApp(Registry &registry, Scheduler &scheduler, QObject *parent = nullptr);
    ~TuneloftApp() override;

    // Plans the refresh for a new access-token expiry (none cancels it).
    void scheduleProactiveRefresh(const std::optional<QDateTime> &expiry);
    const ProactiveRefresh &proactiveRefresh() const { return m_proactiveRefresh; }

    // Silent sign-in when the store is hydrated, not authenticated, not signed out by the user
    // and no sign-in runs; at most one at a time. Failures are only logged.
    void tryAutoLogin();
    bool isAutoLoginRunning() const { return m_autoLoginRunning; }

    // The "Your session expired" banner: shown when the session expires, gone when it recovers.
    bool sessionBannerVisible() const { return m_sessionBannerVisible; }
    // "Sign in": hides the banner and starts the interactive sign-in; its failure is ignored.
    Q_INVOKABLE void signInFromSessionBanner();
    Q_INVOKABLE void dismissSessionBanner();

Q_SIGNALS:
    // For the subsystems that follow the foreground (the command inbox) and for tests.
    void foregroundChanged(bool foreground);
    void resumed();
    void sessionBannerVisibleChanged();

private:
    void onLifecycleChanged(AppLifecycleState state);
    void onStoreChanged();
    void setSessionBannerVisible(bool visible);

    Registry &m_registry;
    ProactiveRefresh m_proactiveRefresh;
    Subscription m_lifecycle;
    Subscription m_expiry;
    Subscription m_store;
    Subscription m_sessionExpired;
    bool m_autoLoginRunning = false;
    bool m_autoLoginQueued = false;
    bool m_sessionBannerVisible = false;
};

} // namespace wavelorn
