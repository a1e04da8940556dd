/*
 * Runs the account's token flows as coroutines: tokens got from the identity provider go to the
 * store and, as bearer token, to the account client, and the refresh token goes to the credential
 * store for later silent refreshes. Interactive sign-in finishes through completeLogin(), while
 * requests and silent sign-in share refresh(), whose single flight wraps a time limit around
 * runRefresh(). The flows hold a shared pointer to the service across their waits, and check that
 * the registry is still alive after a wait before they touch it again.
 */
#include "account/auth_service.h"

#include "account/account_logging.h"
#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "account/oidc_service.h"
#include "core/core_providers.h"
#include "core/errors.h"
#include "core/time_limit.h"
#include "core/timing_trace.h"

namespace wavelorn {

namespace {

bool isAlreadyRegistered(const std::exception_ptr &error)
{
    return errorText(error).contains(QLatin1String("409"));
}

// Raised into a flow whose registry went away while it waited: nothing is left to update.
void ensureAlive(const AliveFlag::Watch &alive)
{
    if (!AliveFlag::alive(alive))
        throw AppError(QStringLiteral("The session is gone"));
}

} // namespace

// The watch is taken while the registry exists, so a resumed flow can ask it before following
// m_registry, which is a plain reference.
AuthService::AuthService(Registry &registry) : m_registry(registry), m_registryAlive(registry.aliveWatch()) {}

std::shared_ptr<OidcService> AuthService::oidc()
{
    return m_registry.read(oidcServiceProvider);
}

qint64 AuthService::nowMs()
{
    return m_registry.read(schedulerProvider)->clock().nowMs();
}

void AuthService::setSessionExpired(bool expired)
{
    auto &controller = m_registry.read(sessionExpiredProvider.notifier());
    if (controller.state() != expired)
        controller.setState(expired);
}

QCoro::Task<> AuthService::loginOidc()
{
    // This check stands before the guard below: a refused second call must not clear the flag that
    // the running login holds.
    if (m_loginInProgress)
        throw AppError(tr("A login is already in progress"));
    auto self = shared_from_this();
    m_loginInProgress = true;
    // Clears the flag on every way out, a raised error included. It writes into the service, so
    // self is declared before it and thus destroyed after it.
    struct ClearFlag
    {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{m_loginInProgress};

    std::shared_ptr<OidcService> service = oidc();
    OidcTokens tokens = co_await service->login();
    ensureAlive(m_registryAlive);
    co_await completeLogin(std::move(tokens));
}

QCoro::Task<> AuthService::completeLogin(OidcTokens tokens)
{
    auto self = shared_from_this();
    m_registry.read(storeProvider.notifier())->setOidcTokens(tokens.accessToken, tokens.expiry, tokens.refreshToken);
    // Registration goes through this same client, so the bearer token has to be in place before
    // registerUser().
    m_registry.read(syncApiProvider)->setBearerToken(tokens.accessToken);
    setSessionExpired(false);
    co_await registerUser();
    ensureAlive(m_registryAlive);
    // Reached only once registration has passed; when that raises, the stored refresh token is
    // left as it was.
    if (tokens.refreshToken) {
        std::shared_ptr<SessionCredentialsService> credentials = m_registry.read(sessionCredentialsProvider);
        const QString refreshToken = *tokens.refreshToken;
        co_await credentials->storeRefreshToken(refreshToken);
    }
}

QCoro::Task<> AuthService::registerUser()
{
    std::shared_ptr<SyncApi> sync = m_registry.read(syncApiProvider);
    std::optional<RegisterResponse> response;
    try {
        response = co_await sync->registerOidc();
    } catch (...) {
        if (!isAlreadyRegistered(std::current_exception()))
            throw;
    }
    ensureAlive(m_registryAlive);
    // After a 409 there is no response, and the user already in the store stays. A response
    // without a username falls back to the user id: userId "u7" alone gives username "u7".
    if (response) {
        UserState user;
        user.username = response->username.value_or(response->userId);
        user.userId = response->userId;
        m_registry.read(storeProvider.notifier())->setUser(user);
    }
}

QCoro::Task<> AuthService::logoutOidc()
{
    auto self = shared_from_this();
    // The token comes off the client before the first wait, so calls made through it during the
    // wipe no longer carry it.
    m_registry.read(syncApiProvider)->removeBearerToken();
    VaultlineNotifier *store = m_registry.read(storeProvider.notifier());
    store->setSignedOut();
    std::shared_ptr<SessionCredentialsService> credentials = m_registry.read(sessionCredentialsProvider);
    co_await credentials->clearAll();
    ensureAlive(m_registryAlive);
    store = m_registry.read(storeProvider.notifier());
    store->clearOidcTokens();
    store->clearUser();
}

QCoro::Task<> AuthService::deleteAccount()
{
    auto self = shared_from_this();
    std::shared_ptr<SyncApi> sync = m_registry.read(syncApiProvider);
    co_await sync->deleteAccount();
    ensureAlive(m_registryAlive);
    co_await logoutOidc();
}

QCoro::Task<std::optional<QString>> AuthService::refresh()
{
    auto self = shared_from_this();
    std::function<QCoro::Task<std::optional<QString>>()> start = [self]() { return self->boundedRefresh(); };
    co_return co_await m_refresh.run(std::move(start));
}

QCoro::Task<std::optional<QString>> AuthService::boundedRefresh()
{
    auto self = shared_from_this();
    const std::shared_ptr<Scheduler> scheduler = m_registry.read(schedulerProvider);
    try {
        co_return co_await withTimeLimit(*scheduler, refreshLimit, runRefresh(),
                                         tr("The identity provider did not answer in time"));
    } catch (const TimeoutError &e) {
        if (AliveFlag::alive(m_registryAlive)) {
            qCWarning(lcAccount).noquote() << QStringLiteral("OIDC token refresh failed: %1").arg(e.message());
            m_lastRefreshFailureMs = nowMs();
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::runRefresh()
{
    auto self = shared_from_this();
    std::shared_ptr<SessionCredentialsService> credentials = m_registry.read(sessionCredentialsProvider);
    const std::optional<QString> stored = co_await credentials->loadRefreshToken();
    ensureAlive(m_registryAlive);
    // Nothing stored is not counted as a failure: no time is recorded, so no retry delay starts.
    if (!stored)
        co_return std::nullopt;

    std::shared_ptr<OidcService> service = oidc();
    std::optional<OidcTokens> tokens;
    try {
        const QString refreshToken = *stored;
        tokens = co_await service->refresh(refreshToken);
    } catch (...) {
        // A failed grant ends as none for all who share the run, and its time starts the retry
        // delay. Errors from the credential store, read above outside this block, are not caught
        // here.
        if (AliveFlag::alive(m_registryAlive)) {
            qCWarning(lcAccount).noquote() << QStringLiteral("OIDC token refresh failed: %1")
                                                 .arg(errorText(std::current_exception()));
            m_lastRefreshFailureMs = nowMs();
        }
        co_return std::nullopt;
    }
    ensureAlive(m_registryAlive);
    m_registry.read(storeProvider.notifier())->setOidcTokens(tokens->accessToken, tokens->expiry, tokens->refreshToken);
    m_registry.read(syncApiProvider)->setBearerToken(tokens->accessToken);
    traceTiming("signed-in");
    if (tokens->refreshToken) {
        const QString refreshToken = *tokens->refreshToken;
        co_await credentials->storeRefreshToken(refreshToken);
    }
    m_lastRefreshFailureMs.reset();
    co_return tokens->accessToken;
}

QCoro::Task<std::optional<QString>> AuthService::refreshAccessToken()
{
    auto self = shared_from_this();
    // With the 30 s delay, a failure at 100000 ms turns calls away up to 129999; the one at 130000
    // tries again. Silent sign-in calls refresh() directly and skips this check.
    if (m_lastRefreshFailureMs && nowMs() - *m_lastRefreshFailureMs < refreshRetryDelay.count())
        co_return std::nullopt;
    const std::optional<QString> token = co_await refresh();
    if (token && AliveFlag::alive(m_registryAlive))
        setSessionExpired(false);
    co_return token;
}

QCoro::Task<bool> AuthService::tryAutoUnlock()
{
    auto self = shared_from_this();
    std::function<QCoro::Task<bool>()> start = [self]() { return self->runAutoUnlock(); };
    co_return co_await m_autoUnlock.run(std::move(start));
}

QCoro::Task<bool> AuthService::runAutoUnlock()
{
    auto self = shared_from_this();
    const std::optional<QString> token = co_await refresh();
    if (!token)
        co_return false;
    ensureAlive(m_registryAlive);
    setSessionExpired(false);
    // The new token is already in place, so a failed registration is only logged and the silent
    // sign-in still counts as done.
    try {
        co_await registerUser();
    } catch (...) {
        qCWarning(lcAccount).noquote() << QStringLiteral("Auto-login register failed: %1")
                                             .arg(errorText(std::current_exception()));
    }
    co_return true;
}

} // namespace wavelorn
