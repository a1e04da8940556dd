#pragma once

#include "account/oidc_tokens.h"
#include "core/registry.h"
#include "core/single_flight.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace wavelorn {

class OidcService;
class RegisterResponse;

// Ties the identity provider to the account store: interactive sign-in, sign-out, the one
// refresh that every caller shares, silent sign-in and account deletion. One per registry,
// reached through authServiceProvider; it reads the store, SyncApi and the credential store at
// the time of each call.
class AuthService : public std::enable_shared_from_this<AuthService>
{
    Q_DECLARE_TR_FUNCTIONS(AuthService)

public:
    explicit AuthService(Registry &registry);

    // Interactive sign-in; raises "A login is already in progress" while one runs.
    QCoro::Task<> loginOidc();
    bool isLoginInProgress() const { return m_loginInProgress; }
    // Stores the tokens and registers the user; shared by sign-in and silent sign-in.
    QCoro::Task<> completeLogin(OidcTokens tokens);
    QCoro::Task<> logoutOidc();
    // SyncApi.deleteAccount, then sign-out; a failed deletion leaves the session as it was.
    QCoro::Task<> deleteAccount();

    // The shared refresh: every caller that arrives while one runs gets the same outcome, the
    // new access token or none.
    QCoro::Task<std::optional<QString>> refresh();
    // For requests: no new attempt within 30 s of a failed one.
    QCoro::Task<std::optional<QString>> refreshAccessToken();
    // Silent sign-in with the stored refresh token (single flight); true when it happened.
    QCoro::Task<bool> tryAutoUnlock();

    static constexpr Duration refreshRetryDelay = 30s;
    // A refresh that takes longer has failed: a stalled identity provider must not hold every
    // request, silent sign-in and station start that waits for it.
    static constexpr Duration refreshLimit = 15s;

private:
    QCoro::Task<std::optional<QString>> boundedRefresh();
    QCoro::Task<std::optional<QString>> runRefresh();
    QCoro::Task<bool> runAutoUnlock();
    // Registers the user with the service and records who it is; a 409 (registered already)
    // passes, any other failure is raised.
    QCoro::Task<> registerUser();
    void setSessionExpired(bool expired);
    std::shared_ptr<OidcService> oidc();
    qint64 nowMs();

    Registry &m_registry;
    AliveFlag::Watch m_registryAlive;
    bool m_loginInProgress = false;
    SingleFlight<std::optional<QString>> m_refresh;
    SingleFlight<bool> m_autoUnlock;
    std::optional<qint64> m_lastRefreshFailureMs;
};

} // namespace wavelorn
