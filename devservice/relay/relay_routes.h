#pragma once

#include <string>

namespace wavelorn::devservice {

class CatalogueStore;
class MyStationsStore;
class RelayService;
class Router;
class TokenService;

// GET /api/radio/relay?url=&session=&sid= (a catalogue station's or the caller's own station's
// stream) and POST /api/radio/relay/keepalive {"sid"}, for signed-in users; and /streams/plain.mp3, a demo stream without any titles (the melody mount fetched
// without ICY metadata). Register before the other /streams/ routes.
void addRelayRoutes(Router &router, RelayService &relay, CatalogueStore &catalogue, MyStationsStore &own,
                    TokenService &tokens, const std::string &icecastUrl);

} // namespace wavelorn::devservice
