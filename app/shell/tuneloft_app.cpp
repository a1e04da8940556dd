/*
 * Reacts to three subscriptions: the app's lifecycle, the token's expiry and the store as a whole.
 * Store changes and a return to the foreground both lead to tryAutoLogin(), store changes by way
 * of a queued call that merges several into one attempt. Expiry changes plan the proactive refresh
 * anew. Both ways end in the auth service's tryAutoUnlock(), but m_autoLoginRunning guards only
 * the silent sign-in.
 */
#include "shell/tuneloft_app.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "config/config_providers.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QPointer>
#include <QTimer>

namespace wavelorn {

namespace {

// running is a member of app, so it may be written only while app still exists. The shared pointer
// keeps the service alive across the wait.
QCoro::Task<> runAutoLogin(std::shared_ptr<AuthService> auth, QPointer<TuneloftApp> app, bool &running)
{
    try {
        co_await auth->tryAutoUnlock();
    } catch (...) {
        qCWarning(lcShell).noquote() << QStringLiteral("OIDC auto-login failed: %1").arg(errorText(std::current_exception()));
    }
    if (app)
        running = false;
}

} // namespace

TuneloftApp::TuneloftApp(Registry &registry, Scheduler &scheduler, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_proactiveRefresh(scheduler, [&registry, alive = registry.aliveWatch()]() -> QCoro::Task<bool> {
          // The registry is captured by reference, hence the check before its use. This lambda is
          // no coroutine itself but returns a task, so the early exit needs a small coroutine to
          // produce false.
          if (!AliveFlag::alive(alive))
              return []() -> QCoro::Task<bool> { co_return false; }();
          return registry.read(authServiceProvider)->tryAutoUnlock();
      })
{
    m_lifecycle = m_registry.listen(appLifecycleProvider, [this](const auto &, const AppLifecycleState &state) {
        onLifecycleChanged(state);
    });
    m_expiry = m_registry.listenSelect(
        storeProvider, [](const VaultlineState &state) { return state.tokenExpiry; },
        [this](const auto &, const std::optional<QDateTime> &expiry) { scheduleProactiveRefresh(expiry); });
    m_store = m_registry.listen(storeProvider, [this](const auto &, const VaultlineState &) { onStoreChanged(); });
    // A store that is already hydrated may not change again soon, so its state is looked at once
    // here.
    onStoreChanged();
}

TuneloftApp::~TuneloftApp()
{
    m_proactiveRefresh.cancel();
}

void TuneloftApp::scheduleProactiveRefresh(const std::optional<QDateTime> &expiry)
{
    m_proactiveRefresh.schedule(expiry);
}

void TuneloftApp::onStoreChanged()
{
    const VaultlineNotifier *store = m_registry.read(storeProvider.notifier());
    const VaultlineState &state = store->state();
    if (!state.hydrated || store->isOidcAuthenticated() || state.signedOut || m_autoLoginQueued)
        return;
    // After the current turn of the event loop, as after a frame of the root.
    m_autoLoginQueued = true;
    QTimer::singleShot(0, this, [this]() {
        m_autoLoginQueued = false;
        tryAutoLogin();
    });
}

void TuneloftApp::tryAutoLogin()
{
    if (m_autoLoginRunning)
        return;
    const VaultlineNotifier *store = m_registry.read(storeProvider.notifier());
    // Checked again because the store may have changed since the call was queued, and because a
    // resume comes here without passing onStoreChanged().
    if (!store->state().hydrated || store->isOidcAuthenticated() || store->state().signedOut)
        return;
    std::shared_ptr<AuthService> auth = m_registry.read(authServiceProvider);
    if (auth->isLoginInProgress())
        return;
    // Must come before the call: the coroutine runs at once up to its first suspension, and if it
    // finished there, setting the flag afterwards would leave it true and block later attempts.
    m_autoLoginRunning = true;
    runAutoLogin(std::move(auth), QPointer<TuneloftApp>(this), m_autoLoginRunning);
}

void TuneloftApp::onLifecycleChanged(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Inactive:
        // Counts as neither foreground nor background, so listeners hear nothing.
        return;
    case AppLifecycleState::Resumed:
        Q_EMIT foregroundChanged(true);
        // Silent sign-in and the stale-configuration refresh follow, in that order.
        Q_EMIT resumed();
        tryAutoLogin();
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
