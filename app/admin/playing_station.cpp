/*
 * Picks the current station's uuid out of the player state, giving an empty string in any status
 * but Playing or Loading.
 */
#include "admin/playing_station.h"

namespace wavelorn {

QString playingStationId(const PlayerState &player)
{
    if (!player.station)
        return QString();
    if (player.status != PlayerState::PlayStatus::Playing && player.status != PlayerState::PlayStatus::Loading)
        return QString();
    return player.station->stationuuid;
}

} // namespace wavelorn
