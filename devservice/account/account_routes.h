#pragma once

namespace wavelorn::devservice {

class AccountStore;
class MyStationsStore;
class Router;
class TokenService;

// POST /api/register-oidc and DELETE /api/account (which takes the listener's own stations along).
void addAccountRoutes(Router &router, AccountStore &accounts, MyStationsStore &stations, TokenService &tokens);

} // namespace wavelorn::devservice
