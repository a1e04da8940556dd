#pragma once

#include "core/registry.h"
#include "shell/lifecycle.h"
#include "shell/proactive_refresh.h"

#include <QObject>

namespace wavelorn {

// The app root's application-wide reactions that belong to no screen: foreground and background
// changes and the proactive token refresh. Lives until the app exits.
class TuneloftApp : public QObject
{
    Q_OBJECT
public:
    TuneloftApp(Registry &registry, Scheduler &scheduler, QObject *parent = nullptr);
    ~TuneloftApp() override;

    // Plans the refresh for a new access-token expiry (none cancels it).
    void scheduleProactiveRefresh(const std::optional<QDateTime> &expiry);
    const ProactiveRefresh &proactiveRefresh() const { return m_proactiveRefresh; }

Q_SIGNALS:
    // For the subsystems that follow the foreground (the command inbox) and for tests.
    void foregroundChanged(bool foreground);
    void resumed();

private:
    void onLifecycleChanged(AppLifecycleState state);

    Registry &m_registry;
    ProactiveRefresh m_proactiveRefresh;
    Subscription m_lifecycle;
};

} // namespace wavelorn
