/*
 * Turns player state and plain values into the texts, icon names and page names that the playback
 * controls show. The functions keep no state: each result depends on its arguments and, where tr
 * is used, on the current translation. Those that take a whole player state look for an episode
 * first, then a recording, and treat a station as the last case, so title, subtitle, artwork and
 * page agree on which item is loaded. Missing data gives an empty string or a shorter line instead
 * of an error.
 */
#include "playback/playback_format.h"

#include "playback/player_bridge.h"

namespace wavelorn {

QString formatSleepRemaining(Duration remaining)
{
    // A timer that has already run out counts as 0 and shows "0s", not a negative time. Part
    // seconds are cut off, not rounded.
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
    // 119 s still reads "119s", while 120 s becomes "2m".
    if (seconds < 120)
        return QStringLiteral("%1s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m").arg(seconds / 60);
    // Minutes are padded to two digits: 3900 s gives 1 hour and 300 / 60 = 5 minutes, so "1h05".
    return QStringLiteral("%1h%2").arg(seconds / 3600).arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QString PlaybackFormat::volumeIcon(double volume)
{
    if (volume <= 0)
        return QStringLiteral("volume-off");
    if (volume < 0.5)
        return QStringLiteral("volume-down");
    return QStringLiteral("volume-up");
}

QString PlaybackFormat::muteName(double volume)
{
    return volume <= 0 ? tr("Unmute") : tr("Mute");
}

QString PlaybackFormat::speedLabel(double speed)
{
    // The 'g' format with four significant digits drops trailing zeros, so 1.0 gives "1" and 0.75
    // stays "0.75".
    return QString::number(speed, 'g', 4) + QStringLiteral("×");
}

QList<double> PlaybackFormat::speeds()
{
    return {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
}

QString PlaybackFormat::skipTooltip(int seconds, bool forward)
{
    return (forward ? tr("Forward") : tr("Back")) + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char('s');
}

QString PlaybackFormat::skipIcon(int seconds, bool forward)
{
    const QString base = forward ? QStringLiteral("forward") : QStringLiteral("replay");
    return seconds == 30 ? base + QStringLiteral("-30") : base;
}

QString PlaybackFormat::skipText(int seconds)
{
    // Must stay in step with skipIcon: the number is left out for exactly the jump whose icon name
    // carries it, or it would show twice or not at all.
    return seconds == 30 ? QString() : QString::number(seconds);
}

QString PlaybackFormat::speedName(double speed)
{
    return tr("%1 times").arg(QString::number(speed, 'g', 4));
}

QString PlaybackFormat::speedControlName(double speed)
{
    return tr("Playback speed, %1").arg(speedName(speed));
}

QString PlaybackFormat::playControlName(int playControl, const QString &stationName)
{
    // The control arrives from QML as a plain int. A value that matches no case leaves the switch
    // and reads as "Play".
    switch (PlayerBridge::PlayControl(playControl)) {
    case PlayerBridge::PlayControl::Stop:
        return tr("Stop %1").arg(stationName);
    case PlayerBridge::PlayControl::Loading:
        return tr("Loading %1").arg(stationName);
    case PlayerBridge::PlayControl::Play:
        break;
    }
    return tr("Play %1").arg(stationName);
}

QString PlaybackFormat::openNowPlayingName(const QString &stationName)
{
    return tr("Now Playing: %1").arg(stationName);
}

QString PlaybackFormat::stationSubtitle(const RadioStation &station, const QString &streamTitle)
{
    return streamTitle.isEmpty() ? station.country : streamTitle;
}

QString PlaybackFormat::technicalLine(const RadioStation &station)
{
    QStringList parts;
    if (!station.codec.isEmpty())
        parts << station.codec;
    if (station.bitrate > 0)
        parts << tr("%1 kbps").arg(station.bitrate);
    // Joining a list puts the separator only between parts that exist, so a lone codec or bitrate
    // has no stray dot.
    return parts.join(QStringLiteral(" · "));
}

QString PlaybackFormat::itemTitle(const PlayerState &state)
{
    if (state.episode)
        return state.episode->title;
    if (state.recording)
        return state.recording->displayTitle();
    return state.station ? state.station->name : QString();
}

QString PlaybackFormat::itemSubtitle(const PlayerState &state)
{
    if (state.episode)
        return state.podcast ? state.podcast->title : QString();
    if (state.recording)
        return state.recording->displaySubtitle();
    return state.station ? stationSubtitle(*state.station, state.streamTitleText()) : QString();
}

QString PlaybackFormat::itemArtwork(const PlayerState &state)
{
    // An episode without its own image borrows the show's, and without a show the result is empty.
    if (state.episode)
        return !state.episode->image_url.isEmpty() ? state.episode->image_url
                                                   : (state.podcast ? state.podcast->image_url : QString());
    if (state.recording)
        return QString();
    return state.station ? state.station->favicon : QString();
}

QString PlaybackFormat::nowPlayingPage(const PlayerState &state)
{
    if (state.episode)
        return QStringLiteral("EpisodeNowPlayingScreen");
    if (state.recording)
        return QStringLiteral("RecordingNowPlayingScreen");
    return QStringLiteral("NowPlayingScreen");
}

QString PlaybackFormat::recordingDetails(const PlayerState &state)
{
    if (!state.recording)
        return QString();
    const Recording &r = *state.recording;
    QStringList parts;
    // The station is named only beside an artist; a recording without one omits it here even when
    // it is known.
    if (!r.artist.isEmpty() && !r.stationName.isEmpty())
        parts << r.stationName;
    if (!r.codec.isEmpty())
        parts << r.codec;
    if (r.bitrate > 0)
        parts << QStringLiteral("%1 kbps").arg(r.bitrate);
    // The date is the listener's local day: a start at 23:30 UTC shows the next day in a zone one
    // hour ahead.
    if (r.startedAt.isValid())
        parts << r.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace wavelorn
