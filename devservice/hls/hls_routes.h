#pragma once

#include <string>

namespace wavelorn::devservice {

class CatalogueStore;
class HlsService;
class MyStationsStore;
class Router;
class TokenService;

// The HLS endpoints under /api/radio/hls/ (start, keepalive, prefetch: for signed-in users; the
// casting playlist "/at" is fetched by speakers without credentials; they package catalogue
// stations and the caller's own stations), the playlists, segments and
// now-playing side channels under /hls/{secret}/ (no credentials: their paths are unguessable),
// and the test controls GET /_dev/hls and POST /_dev/hls/kill.
void addHlsRoutes(Router &router, HlsService &hls, CatalogueStore &catalogue, MyStationsStore &own, TokenService &tokens,
                  const std::string &serviceUrl, const std::string &adminToken);

} // namespace wavelorn::devservice
