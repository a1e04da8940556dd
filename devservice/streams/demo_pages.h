#pragma once

#include "catalogue/station.h"

#include <vector>

namespace wavelorn::devservice {

class Router;

// A web page per demo station at its homepage (demoPagePath), with its stream and three
// playlists that list it (listen.pls, listen.m3u, listen.m3u8 in UTF-8), so that stream
// discovery finds something real on one machine.
void addDemoPageRoutes(Router &router, std::vector<Station> stations);

} // namespace wavelorn::devservice
