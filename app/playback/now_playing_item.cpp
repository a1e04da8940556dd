/*
 * Reads a now-playing payload into a radio item, checking the item, its type and its station
 * object before the record itself is parsed.
 */
#include "playback/now_playing_item.h"

#include "core/logging.h"

namespace wavelorn {

std::optional<NowPlayingItem> NowPlayingItem::fromPayload(const QJsonObject &payload)
{
    const QJsonValue item = payload.value(QLatin1String("item"));
    // A missing key reads as undefined, so this one check covers both an absent item and one of
    // another JSON type.
    if (!item.isObject())
        return std::nullopt;
    const QJsonObject object = item.toObject();
    const QJsonValue station = object.value(QLatin1String("station"));
    if (object.value(QLatin1String("type")).toString() != QLatin1String("radio") || !station.isObject())
        return std::nullopt;
    try {
        NowPlayingItem result;
        result.type = Type::Radio;
        result.station = RadioStation::fromJson(station.toObject());
        return result;
    } catch (const std::exception &e) {
        qCWarning(lcPlayback) << "now-playing station could not be read:" << e.what();
        return std::nullopt;
    }
}

} // namespace wavelorn
