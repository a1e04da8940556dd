#pragma once

namespace wavelorn::devservice {

class AccountStore;
class MyStationsStore;
class RecordingsStore;
class Router;
class TokenService;

// POST /api/register-oidc and DELETE /api/account (which takes the listener's own stations,
// recordings and recording folders along).
void addAccountRoutes(Router &router, AccountStore &accounts, MyStationsStore &stations, RecordingsStore &recordings,
                      TokenService &tokens);

} // namespace wavelorn::devservice
