/*
 * Serves account state to QML by reading the registry on each getter call, and runs sign-in,
 * sign-out and deletion as detached coroutines on the shared AuthService. Apart from the login
 * flag no account value is cached here: a change in the store emits one signal, and QML then reads
 * the properties again. Each coroutine holds the service by shared pointer and the bridge by
 * QPointer, so the bridge may be destroyed during the wait and the outcome is then dropped.
 */
#include "account/account_bridge.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "account/auth_service.h"
#include "account/oidc_service.h"
#include "core/errors.h"
#include "core/qml_registry.h"
#include "platform/platform_providers.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrlQuery>

namespace wavelorn {

AccountBridge::AccountBridge(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
    m_storeSubscription = registry.listen(storeProvider, [this](const auto &, const auto &) { Q_EMIT changed(); });
}

AccountBridge *AccountBridge::create(QQmlEngine *, QJSEngine *jsEngine)
{
    return new AccountBridge(requireRegistry(jsEngine));
}

bool AccountBridge::authenticated() const
{
    return m_registry.read(storeProvider.notifier())->isOidcAuthenticated();
}

QString AccountBridge::username() const
{
    return m_registry.read(storeProvider).user.usernameText();
}

int AccountBridge::themeMode() const
{
    return int(m_registry.read(themeModeProvider));
}

void AccountBridge::setThemeMode(int mode)
{
    // Checked before the cast to the enum: 0 to 2 pass, and a value such as 3 or -1 is ignored
    // without a signal.
    if (mode < 0 || mode > 2)
        return;
    m_registry.read(storeProvider.notifier())->setThemeMode(SettingsState::ThemeMode(mode));
}

void AccountBridge::login()
{
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine frame,
    // while captures would live in the lambda object, which is gone once login() returns.
    auto run = [](QPointer<AccountBridge> self, std::shared_ptr<AuthService> auth) -> QCoro::Task<> {
        QString error;
        try {
            co_await auth->loginOidc();
        } catch (...) {
            error = errorText(std::current_exception());
        }
        if (!self)
            co_return;
        // Asked of the service, not simply set to false: a second login() fails at once while the
        // first still runs, and the flag must then stay true.
        self->m_loginInProgress = auth->isLoginInProgress();
        Q_EMIT self->loginInProgressChanged();
        Q_EMIT self->loginFinished(error);
    };
    // Set before the coroutine starts, because it runs at once up to its first wait; a login that
    // fails right there would otherwise have its cleared flag overwritten.
    m_loginInProgress = true;
    Q_EMIT loginInProgressChanged();
    run(this, m_registry.read(authServiceProvider));
}

void AccountBridge::logout()
{
    auto run = [](QPointer<AccountBridge> self, std::shared_ptr<AuthService> auth) -> QCoro::Task<> {
        try {
            co_await auth->logoutOidc();
        } catch (...) {
        }
        if (self)
            Q_EMIT self->logoutFinished();
    };
    run(this, m_registry.read(authServiceProvider));
}

void AccountBridge::deleteAccount()
{
    auto run = [](QPointer<AccountBridge> self, std::shared_ptr<AuthService> auth) -> QCoro::Task<> {
        QString error;
        try {
            co_await auth->deleteAccount();
        } catch (...) {
            error = errorText(std::current_exception());
        }
        if (self)
            Q_EMIT self->deleteAccountFinished(error);
    };
    run(this, m_registry.read(authServiceProvider));
}

QUrl AccountBridge::passwordPageUrl() const
{
    return QUrl(m_registry.read(oidcSettingsProvider).baseUrl + QStringLiteral("/ui/console/users/me/password"));
}

QUrl AccountBridge::securityPageUrl() const
{
    QUrl url(m_registry.read(oidcSettingsProvider).baseUrl + QStringLiteral("/ui/console/users/me"));
    url.setQuery(QStringLiteral("id=security"));
    return url;
}

bool AccountBridge::openPasswordPage()
{
    return openUrl(passwordPageUrl());
}

bool AccountBridge::openSecurityPage()
{
    return openUrl(securityPageUrl());
}

bool AccountBridge::openUrl(const QUrl &url)
{
    const auto platform = m_registry.read(platformProvider);
    // False both when the platform has no launcher and when the launcher reports failure.
    return platform->urlLauncher && platform->urlLauncher->open(url);
}

} // namespace wavelorn
