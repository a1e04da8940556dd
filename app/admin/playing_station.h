#pragma once

#include "playback/player_state.h"

namespace wavelorn {

// The uuid of the station playing (or starting) now; "" when none runs. Listen buttons of the
// admin screens turn into Stop for it.
QString playingStationId(const PlayerState &player);

} // namespace wavelorn
