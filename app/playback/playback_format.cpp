#include "playback/playback_format.h"

namespace wavelorn {

QString PlaybackFormat::volumeIcon(double volume)
{
    if (volume <= 0)
        return QStringLiteral("audio-volume-muted");
    if (volume < 0.5)
        return QStringLiteral("audio-volume-low");
    return QStringLiteral("audio-volume-high");
}

QString PlaybackFormat::speedLabel(double speed)
{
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

bool PlaybackFormat::hasStockSkipIcon(int seconds)
{
    return seconds == 5 || seconds == 10 || seconds == 30;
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
    return parts.join(QStringLiteral(" · "));
}

} // namespace wavelorn
