#pragma once

#include <functional>
#include <string>

namespace wavelorn::devservice {

class AccountStore;
class MyStationsStore;
class RecordingsStore;
class Router;
class TokenService;

// POST /api/register-oidc and DELETE /api/account (which takes the listener's own stations,
// recordings, recording folders and podcast data along).
// alsoForget: what else keeps data per listener (podcasts).
void addAccountRoutes(Router &router, AccountStore &accounts, MyStationsStore &stations, RecordingsStore &recordings,
                      TokenService &tokens, std::function<void(const std::string &subject)> alsoForget = {});

} // namespace wavelorn::devservice
