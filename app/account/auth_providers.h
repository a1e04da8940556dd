#pragma once

#include "account/auth_client.h"
#include "account/auth_service.h"
#include "account/oidc_service.h"
#include "core/registry.h"

#include <memory>

namespace wavelorn {

// The identity provider's base URL and this app's client id (build settings) and the scopes.
extern const Provider<OidcSettings> oidcSettingsProvider;
extern const Provider<std::shared_ptr<OidcService>> oidcServiceProvider;
extern const Provider<std::shared_ptr<AuthService>> authServiceProvider;

// True when a request was refused and no new token could be had; the app root then asks the
// listener to sign in again.
extern const StateProvider<bool> sessionExpiredProvider;

// The authenticated client of every ...Api provider. Built once; it reads the token at each
// request, so token changes need no rebuild. Its own inner client is closed when it is dropped.
extern const Provider<std::shared_ptr<HttpClient>> authClientProvider;

} // namespace wavelorn
