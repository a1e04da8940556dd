/*
 * Builds the sign-in services and the authenticated HTTP client, and joins the client to the store
 * and AuthService through callbacks. The OIDC settings and service watch their inputs, so a
 * changed identity URL leads to a new service, which AuthService looks up when a flow needs it.
 * The client's callbacks go to the registry each time they run, and so see the current token. The
 * expired flag starts false, is raised by the client and is cleared by AuthService.
 */
#include "account/auth_providers.h"

#include "account/account_providers.h"
#include "api/api_providers.h"
#include "core/core_providers.h"
#include "platform/platform_providers.h"

namespace wavelorn {

const Provider<OidcSettings> oidcSettingsProvider{
    QStringLiteral("oidcSettings"), [](Ref &ref) {
        // The offline_access scope asks for a refresh token; without one neither a later refresh
        // nor silent sign-in has anything to work with.
        return OidcSettings{ref.watch(identityBaseUrlProvider), QStringLiteral(WAVELORN_OIDC_CLIENT_ID),
                            {QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"),
                             QStringLiteral("offline_access")}};
    }};

const Provider<std::shared_ptr<OidcService>> oidcServiceProvider{
    QStringLiteral("oidcService"), [](Ref &ref) {
        return std::make_shared<OidcService>(ref.watch(oidcSettingsProvider), ref.watch(httpClientProvider),
                                             ref.watch(platformProvider)->urlLauncher, ref.watch(schedulerProvider));
    }};

// It gets only the registry and watches nothing, so a changed setting does not replace the object
// that holds the login flag and the running refresh.
const Provider<std::shared_ptr<AuthService>> authServiceProvider{
    QStringLiteral("authService"), [](Ref &ref) { return std::make_shared<AuthService>(ref.registry()); }};

const StateProvider<bool> sessionExpiredProvider{QStringLiteral("sessionExpired"), [](Ref &) { return false; }};

const Provider<std::shared_ptr<HttpClient>> authClientProvider{
    QStringLiteral("authClient"), [](Ref &ref) -> std::shared_ptr<HttpClient> {
        Registry &registry = ref.registry();
        const std::shared_ptr<Scheduler> scheduler = ref.read(schedulerProvider);
        auto inner = makeHttpClient(ref, scheduler);
        // The client is shared and can outlive the registry. The callbacks hold a plain reference,
        // so each checks this watch before using it.
        const AliveFlag::Watch alive = registry.aliveWatch();
        auto token = [&registry, alive]() -> std::optional<QString> {
            if (!AliveFlag::alive(alive))
                return std::nullopt;
            return registry.read(storeProvider).accessToken;
        };
        auto expiry = [&registry, alive]() -> std::optional<QDateTime> {
            if (!AliveFlag::alive(alive))
                return std::nullopt;
            return registry.read(storeProvider).tokenExpiry;
        };
        auto refresher = [&registry, alive]() -> QCoro::Task<std::optional<QString>> {
            // The refresher must return a task even here, so a small coroutine without captures is
            // called on the spot to give one that holds no token.
            if (!AliveFlag::alive(alive))
                return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
            return registry.read(authServiceProvider)->refreshAccessToken();
        };
        auto onExpired = [&registry, alive]() {
            if (!AliveFlag::alive(alive))
                return;
            auto &expired = registry.read(sessionExpiredProvider.notifier());
            // Several requests can be refused together; the flag is then raised once, not once for
            // each.
            if (!expired.state())
                expired.setState(true);
        };
        // The inner client keeps the scheduler alive as long as the client.
        return std::make_shared<AuthClient>(inner, *scheduler, token, refresher, onExpired, expiry);
    }};

} // namespace wavelorn
