/*
 * Turns the time texts of speakers and the segment lists of HLS playlists into numbers and back.
 * The functions share no state, and malformed input yields an empty or partial result instead of
 * an exception.
 */
#include "cast/cast_format.h"

#include <QRegularExpression>
#include <QStringList>

namespace wavelorn::cast {

std::optional<Duration> parseTrackTime(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    qint64 seconds = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        // Each part shifts the total by 60, so "1:02:05" goes 1, 62, 3725. Parts above 59 are
        // accepted: "0:90:00" gives 5400 seconds.
        seconds = seconds * 60 + (ok && value >= 0 ? value : 0);
    }
    return Duration(seconds * 1000);
}

QString trackTime(Duration position)
{
    // Fractions are cut off and a negative position becomes "0:00:00"; 36005.9 seconds gives
    // "10:00:05".
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(position).count());
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double playlistWindowSec(const QByteArray &playlist)
{
    double total = 0;
    for (const QByteArray &raw : playlist.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("#EXTINF:"))
            continue;
        const QByteArray rest = line.mid(8);
        const qsizetype comma = rest.indexOf(',');
        bool ok = false;
        // "#EXTINF:9.6,title" adds 9.6. An unreadable duration adds nothing, though
        // playlistSegments() still counts that segment.
        const double value = (comma < 0 ? rest : rest.left(comma)).trimmed().toDouble(&ok);
        if (ok && value > 0)
            total += value;
    }
    return total;
}

int playlistSegments(const QByteArray &playlist)
{
    int count = 0;
    for (const QByteArray &raw : playlist.split('\n'))
        if (raw.trimmed().startsWith("#EXTINF:"))
            ++count;
    return count;
}

QString withoutScheme(const QString &uri)
{
    // Anchored at the start, so a "://" later in the address stays.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z0-9+.\\-]+://"));
    QString rest = uri;
    return rest.remove(scheme);
}

} // namespace wavelorn::cast
