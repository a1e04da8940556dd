/*
 * Converts between times and pixels and condenses stored peaks into drawable bars. waveformBars
 * cuts the width and the time span into equally many slices and turns the times of a slice into
 * fractions of the peaks' span. waveformAmplitude then reduces the entries there to one value.
 */
#include "playback/timeline/timeline_geometry.h"

#include <algorithm>
#include <cmath>

namespace wavelorn {

namespace {

// Bar edges computed from j/N carry rounding noise (29.000000000000004): without a tolerance a
// bar would take in a tenth entry of its neighbour.
constexpr double kEdgeTolerance = 1e-9;

} // namespace

double TimelineGeometry::clampedXOf(double t) const
{
    return std::clamp(xOf(t), 0.0, std::max(width, 0.0));
}

double TimelineGeometry::timeAt(double x) const
{
    const double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    const double t = start + fraction * span();
    return std::clamp(t, std::min(start, end), std::max(start, end));
}

int waveformBarCount(double width)
{
    return std::clamp(int(std::lround(width / 3.0)), 8, 4096);
}

double waveformAmplitude(const QList<double> &peaks, double u0, double u1)
{
    const qsizetype n = peaks.size();
    if (n == 0)
        return 0;
    // With 10 entries, 0.2..0.4 covers two, so entries 2 and 3 are averaged.
    if ((u1 - u0) * double(n) >= 1.0 - kEdgeTolerance) {
        const qsizetype from = std::clamp<qsizetype>(qsizetype(std::floor(u0 * double(n) + kEdgeTolerance)), 0, n - 1);
        const qsizetype to = std::clamp<qsizetype>(qsizetype(std::ceil(u1 * double(n) - kEdgeTolerance)), 1, n);
        if (to <= from)
            return peaks[from];
        double sum = 0;
        for (qsizetype i = from; i < to; ++i)
            sum += peaks[i];
        return sum / double(to - from);
    }
    // Entry i is centred at (i + 0.5) / n, hence the 0.5. With 4 entries, 0.5..0.6 gives p = 1.7:
    // 30% of entry 1 plus 70% of entry 2. Before the first centre or past the last, both indices
    // clamp to the same entry.
    const double p = (u0 + u1) / 2.0 * double(n) - 0.5;
    const double base = std::floor(p);
    const qsizetype i0 = std::clamp<qsizetype>(qsizetype(base), 0, n - 1);
    const qsizetype i1 = std::clamp<qsizetype>(qsizetype(base) + 1, 0, n - 1);
    const double f = p - base;
    return peaks[i0] + (peaks[i1] - peaks[i0]) * f;
}

double waveformBarLength(double amplitude, double plotHeight)
{
    // The minimum of 1.5 keeps silent stretches visible.
    return std::max(std::clamp(amplitude, 0.0, 1.0) * 0.86 * plotHeight, 1.5);
}

std::vector<WaveformBar> waveformBars(
    const TimelineGeometry &geometry, double plotHeight, const QList<double> &peaks, double peaksStart, double peaksEnd)
{
    std::vector<WaveformBar> bars;
    if (peaks.isEmpty())
        return bars;
    const int count = waveformBarCount(geometry.width);
    const double span = geometry.span();
    const double peaksSpan = peaksEnd - peaksStart == 0 ? 1.0 : peaksEnd - peaksStart;
    // A bar wholly outside the peaks gets two equal fractions, 0 or 1, and so shows the first or
    // last entry.
    auto fraction = [&](double t) { return std::clamp((t - peaksStart) / peaksSpan, 0.0, 1.0); };
    bars.reserve(size_t(count));
    for (int j = 0; j < count; ++j) {
        const double t0 = geometry.start + double(j) / count * span;
        const double t1 = geometry.start + double(j + 1) / count * span;
        const double amplitude = waveformAmplitude(peaks, fraction(t0), fraction(t1));
        bars.push_back({ (j + 0.5) / count * geometry.width, waveformBarLength(amplitude, plotHeight), (t0 + t1) / 2 });
    }
    return bars;
}

QColor regionColorAt(const QList<TimelineRegion> &regions, double t, const QColor &fallback)
{
    for (const auto &region : regions) {
        if (region.start <= t && t < region.end)
            return region.color;
    }
    return fallback;
}

} // namespace wavelorn
