#pragma once

#include "catalogue/station.h"

#include <string>
#include <vector>

namespace wavelorn::devservice {

// Where this run's own streams live; the ports change from run to run.
struct StreamEndpoints
{
    std::string serviceUrl; // http://127.0.0.1:{port}
    std::string icecastUrl; // http://127.0.0.1:{icecast port}
    int refusedPort = 0;    // nothing listens there
    int silentPort = 0;     // accepts and never answers
};

// The stations that play this run's Icecast mounts, and the ones that fail in each way a player
// must handle: 404, refused connection, a server that never answers, a response that is no audio.
std::vector<Station> demoStations(const StreamEndpoints &endpoints);

// The path of a demo station's web page (its homepage), served by the service itself.
std::string demoPagePath(const std::string &stationuuid);

} // namespace wavelorn::devservice
