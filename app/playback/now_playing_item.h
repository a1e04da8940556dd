#pragma once

#include "catalogue/radio_station.h"

#include <QJsonObject>

#include <optional>

namespace wavelorn {

// What another device reported as playing: {"item": {"type": "radio", "station": {...}}}.
struct NowPlayingItem
{
    enum class Type { Radio };

    Type type = Type::Radio;
    std::optional<RadioStation> station;

    // None for a payload without an item, of a type this device cannot play, or whose record
    // cannot be read (logged).
    static std::optional<NowPlayingItem> fromPayload(const QJsonObject &payload);
};

} // namespace wavelorn
