#pragma once

namespace wavelorn::devservice {

class Router;
class TokenService;

// The development identity provider at the service's own origin: authorize (a sign-in page, or
// approval at once), token (authorization code with PKCE S256, refresh with rotation), revoke,
// the discovery document and the account pages the app opens in the browser.
void addOAuthRoutes(Router &router, TokenService &tokens);

} // namespace wavelorn::devservice
