#pragma once

#include "streams/stream_feeder.h"

#include <vector>

namespace wavelorn::devservice {

// The three demo mounts the catalogue's demo stations play, with the titles of demo_titles.tsv.
std::vector<DemoMount> demoMounts();

} // namespace wavelorn::devservice
