#pragma once

#include "core/registry.h"
#include "shell/lifecycle.h"
#include "shell/proactive_refresh.h"

#include <QObject>

namespace wavelorn {

// The application-wide reactions that belong to no screen: foreground and background changes,
// silent sign-in and the proactive token refresh (the banner of an expired session is the app
// root's, AppRootModel). Lives until the app exits.
class TuneloftApp : public QObject
{
    Q_OBJECT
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

Q_SIGNALS:
    // For the subsystems that follow the foreground (the command inbox) and for tests.
    void foregroundChanged(bool foreground);
    void resumed();

private:
    void onLifecycleChanged(AppLifecycleState state);
    void onStoreChanged();

    Registry &m_registry;
    ProactiveRefresh m_proactiveRefresh;
    Subscription m_lifecycle;
    Subscription m_expiry;
    Subscription m_store;
    bool m_autoLoginRunning = false;
    bool m_autoLoginQueued = false;
};

} // namespace wavelorn
