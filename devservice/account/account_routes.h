#pragma once

namespace wavelorn::devservice {

class AccountStore;
class Router;
class TokenService;

// POST /api/register-oidc and DELETE /api/account.
void addAccountRoutes(Router &router, AccountStore &accounts, TokenService &tokens);

} // namespace wavelorn::devservice
