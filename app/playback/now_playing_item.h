#pragma once

#include "catalogue/radio_station.h"
#include "podcast/podcast.h"

#include <QJsonObject>

#include <optional>

namespace wavelorn {

class PlayerState;

// What a device plays, as the devices of one account tell each other:
// {"type": "radio", "station": {...}} or {"type": "podcast", "episode": {...}, "show": {...}}.
struct NowPlayingItem
{
    enum class Type { Radio, Podcast };

    Type type = Type::Radio;
    std::optional<RadioStation> station;
    std::optional<PodcastEpisode> episode;
    std::optional<Podcast> show;

    // From {"item": {...}}. None for a payload without an item, of a type this device cannot
    // play, or whose record cannot be read (logged).
    static std::optional<NowPlayingItem> fromPayload(const QJsonObject &payload);
    static std::optional<NowPlayingItem> fromItem(const QJsonObject &item);

    // The item for what the player holds: an episode with its show, else a station; none for a
    // recording or nothing.
    static std::optional<QJsonObject> itemJson(const PlayerState &state);
};

} // namespace wavelorn
