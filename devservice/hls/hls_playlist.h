#pragma once

#include <string>

namespace wavelorn::devservice {

// A live playlist whose newest segments, `backSeconds` of them, are left out (at least one
// segment stays), with every segment address made absolute under `segmentBase`. A speaker that
// plays it runs that far behind live, and stays there as it reloads.
std::string heldBackPlaylist(const std::string &playlist, int backSeconds, const std::string &segmentBase);

} // namespace wavelorn::devservice
