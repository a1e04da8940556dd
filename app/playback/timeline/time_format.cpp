/*
 * Turns milliseconds into clock text, cutting to whole seconds or rounding to tenths.
 */
#include "playback/timeline/time_format.h"

#include <algorithm>
#include <cmath>

namespace wavelorn {

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatClock(qint64 ms)
{
    // The division cuts instead of rounding: 65999 ms shows 1:05.
    const qint64 seconds = std::clamp<qint64>(ms / 1000, 0, qint64(1) << 31);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + twoDigits(seconds % 60);
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString formatClockTenths(qint64 ms)
{
    // Rounding once, before the split, lets a carry reach the minutes: 59960 ms becomes 600 tenths
    // and shows 1:00.0.
    const qint64 tenths = std::max<qint64>(0, qRound64(double(ms) / 100.0));
    return QString::number(tenths / 600) + QLatin1Char(':') + twoDigits(tenths / 10 % 60) + QLatin1Char('.')
        + QString::number(tenths % 10);
}

QString TimeFormat::clock(double ms, bool tenths)
{
    if (!std::isfinite(ms) || ms < 0)
        return QStringLiteral("--:--");
    // The cap keeps the value within qint64, as casting a larger double is undefined.
    const auto whole = qint64(std::min(ms, 1e15));
    return tenths ? formatClockTenths(whole) : formatClock(whole);
}

} // namespace wavelorn
