/*
 * Chooses a tick spacing that suits the span and width, then places the ticks and their labels.
 * rulerTicks uses one interval for the major ticks and a fifth of it for the minor ones. It
 * returns the interval with them, because formatTick needs it to choose between whole seconds and
 * tenths. Ticks are multiples of the step counted from time 0, not from the start, so a span
 * starting at 7 with step 5 has its first tick at 10.
 */
#include "playback/timeline/timeline_ruler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wavelorn {

namespace {

constexpr std::array<double, 16> kIntervals { 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600 };
constexpr double kTickTolerance = 1e-6;

std::vector<RulerTick> ticksEvery(double step, double start, double span, double width)
{
    std::vector<RulerTick> ticks;
    // Also turns away NaN; both values are divisors below.
    if (!(step > 0) || !(span > 0))
        return ticks;
    // Multiples are computed, not accumulated, so 0.1-s steps stay on their marks.
    const double first = std::ceil(start / step - kTickTolerance);
    // Keeps a tick that rounding puts just past the end.
    const double last = start + span + kTickTolerance;
    for (double k = first;; k += 1) {
        const double t = k * step;
        // The size limit bounds the work for very long spans, since the interval stops growing at
        // the last table entry.
        if (t > last || ticks.size() > 10000)
            break;
        ticks.push_back({ t, (t - start) / span * width });
    }
    return ticks;
}

QString pad2(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

double niceInterval(double span, double width)
{
    // Aims at one major tick per 64 px: a width of 640 wants 10, so a span of 60 needs at least 6
    // and gets 10.
    const double wanted = std::clamp(width / 64.0, 2.0, 16.0);
    const double minimum = span / wanted;
    for (double interval : kIntervals) {
        if (interval >= minimum)
            return interval;
    }
    return kIntervals.back();
}

QString formatTick(double seconds, double interval)
{
    const qint64 signedMs = qRound64(seconds * 1000.0);
    // The sign comes from the rounded value, so a tiny negative time shows no minus, and the
    // divisions below work on a non-negative number.
    const QString sign = signedMs < 0 ? QStringLiteral("-") : QString();
    const qint64 ms = std::abs(signedMs);
    qint64 hours = 0;
    qint64 minutes = 0;
    QString secondsText;
    if (interval >= 1) {
        const qint64 whole = ms / 1000;
        hours = whole / 3600;
        minutes = whole / 60 % 60;
        secondsText = pad2(whole % 60);
    } else {
        const qint64 tenths = qRound64(double(ms) / 100.0);
        hours = tenths / 36000;
        minutes = tenths / 600 % 60;
        secondsText = pad2(tenths / 10 % 60) + QLatin1Char('.') + QString::number(tenths % 10);
    }
    if (hours == 0)
        return sign + QString::number(minutes) + QLatin1Char(':') + secondsText;
    return sign + QString::number(hours) + QLatin1Char(':') + pad2(minutes) + QLatin1Char(':') + secondsText;
}

RulerTicks rulerTicks(double start, double span, double width)
{
    RulerTicks ticks;
    ticks.interval = niceInterval(span, width);
    ticks.minor = ticksEvery(ticks.interval / 5.0, start, span, width);
    ticks.major = ticksEvery(ticks.interval, start, span, width);
    return ticks;
}

double rulerLabelLeft(double tickX, double labelWidth, double width)
{
    // At a width of 200, a 30 px label for a tick at 200 moves from 185 to 170. The outer max
    // wins, so a label wider than the ruler starts at 0.
    return std::max(0.0, std::min(tickX - labelWidth / 2.0, width - labelWidth));
}

} // namespace wavelorn
