#pragma once

namespace wavelorn::devservice {

class Router;
class StreamDiscovery;
class TokenService;

// POST /api/radio/discover-stream {"url": ...}, for signed-in users.
void addDiscoveryRoutes(Router &router, StreamDiscovery &discovery, TokenService &tokens);

} // namespace wavelorn::devservice
