#pragma once

namespace wavelorn::devservice {

class MyStationsStore;
class Router;
class TokenService;

// The signed-in listener's own stations: GET /api/my-stations, and PUT (create or replace), POST
// (update) and DELETE /api/my-stations/{stationuuid}. Every change bumps the station's version.
void addMyStationsRoutes(Router &router, MyStationsStore &stations, TokenService &tokens);

} // namespace wavelorn::devservice
