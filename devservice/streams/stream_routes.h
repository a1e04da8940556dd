#pragma once

#include "catalogue/demo_stations.h"

namespace wavelorn::devservice {

class Router;

// The service's own stream addresses: the failing ones of the test stations, playlists of the
// demo mounts, and a small web page with audio links (for stream discovery).
void addStreamRoutes(Router &router, const StreamEndpoints &endpoints);

} // namespace wavelorn::devservice
