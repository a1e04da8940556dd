/*
 * Converts between the player's state and the JSON item that describes what is playing. Reading
 * goes from fromPayload(), which unwraps the "item" object, to fromItem(), which picks the record
 * by type. Writing goes through itemJson(), whose result is the bare item that fromItem() accepts,
 * so it has to be put under "item" before fromPayload() can read it.
 */
#include "playback/now_playing_item.h"

#include "core/logging.h"
#include "playback/player_state.h"

namespace wavelorn {

std::optional<NowPlayingItem> NowPlayingItem::fromPayload(const QJsonObject &payload)
{
    const QJsonValue item = payload.value(QLatin1String("item"));
    if (!item.isObject())
        return std::nullopt;
    return fromItem(item.toObject());
}

std::optional<NowPlayingItem> NowPlayingItem::fromItem(const QJsonObject &object)
{
    // A missing or non-string type reads as an empty string, which fails both type checks and ends
    // in no item.
    const QString type = object.value(QLatin1String("type")).toString();
    if (type == QLatin1String("podcast")) {
        const QJsonValue episode = object.value(QLatin1String("episode"));
        const QJsonValue show = object.value(QLatin1String("show"));
        if (!episode.isObject() || !show.isObject())
            return std::nullopt;
        NowPlayingItem result;
        result.type = Type::Podcast;
        result.episode = PodcastEpisode::fromJson(episode.toObject());
        result.show = Podcast::fromJson(show.toObject());
        // Nothing to play without an address.
        if (result.episode->audio_url.isEmpty())
            return std::nullopt;
        return result;
    }
    const QJsonValue station = object.value(QLatin1String("station"));
    if (type != QLatin1String("radio") || !station.isObject())
        return std::nullopt;
    // An exception from reading the station is logged and becomes an empty result, so a bad record
    // does not reach the caller as an error.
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

std::optional<QJsonObject> NowPlayingItem::itemJson(const PlayerState &state)
{
    if (state.episode && state.podcast)
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("podcast")},
                           {QStringLiteral("episode"), state.episode->toJson()},
                           {QStringLiteral("show"), state.podcast->toJson()}};
    // A recording rules out the station even when both are set, so the station is not announced
    // while a recording is held.
    if (state.station && !state.recording)
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("radio")},
                           {QStringLiteral("station"), state.station->toJson()}};
    return std::nullopt;
}

} // namespace wavelorn
