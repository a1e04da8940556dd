#include "shell/tuneloft_app.h"

#include "config/config_providers.h"

namespace wavelorn {

TuneloftApp::TuneloftApp(Registry &registry, Scheduler &scheduler, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_proactiveRefresh(scheduler, []() -> QCoro::Task<bool> { co_return false; })
{
    m_lifecycle = m_registry.listen(appLifecycleProvider, [this](const auto &, const AppLifecycleState &state) {
        onLifecycleChanged(state);
    });
}

TuneloftApp::~TuneloftApp()
{
    m_proactiveRefresh.cancel();
}

void TuneloftApp::scheduleProactiveRefresh(const std::optional<QDateTime> &expiry)
{
    m_proactiveRefresh.schedule(expiry);
}

void TuneloftApp::onLifecycleChanged(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Inactive:
        return;
    case AppLifecycleState::Resumed:
        Q_EMIT foregroundChanged(true);
        // Silent sign-in and the stale-configuration refresh follow, in that order.
        Q_EMIT resumed();
        m_registry.read(remoteConfigProvider.notifier())->refreshIfStale();
        return;
    case AppLifecycleState::Paused:
    case AppLifecycleState::Hidden:
    case AppLifecycleState::Detached:
        Q_EMIT foregroundChanged(false);
        return;
    }
}

} // namespace wavelorn
