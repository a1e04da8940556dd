#pragma once

namespace wavelorn::devservice {

class Router;
struct PodcastContext;

// The listener's now-playing record (GET, PUT under /api/podcasts/now-playing), which devices
// compare to take playback over, and the test controls that play another device:
// /_dev/podcasts/now-playing (GET, PUT, DELETE) with the admin token.
void addNowPlayingRoutes(Router &router, const PodcastContext &context);

} // namespace wavelorn::devservice
