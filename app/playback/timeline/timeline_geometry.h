#pragma once

#include <QColor>
#include <QList>

#include <vector>

namespace wavelorn {

struct TimelineRegion {
    double start = 0;
    double end = 0;
    QColor color;
};

// Maps the shown time span onto the available width. A span of 0 counts as 1 so that nothing
// divides by zero.
struct TimelineGeometry {
    double start = 0;
    double end = 0;
    double width = 0;

    double span() const { return end - start == 0 ? 1.0 : end - start; }
    double xOf(double t) const { return (t - start) / span() * width; }
    // x clamped to 0..width, for drawing regions and selections.
    double clampedXOf(double t) const;
    // The time under the pointer, kept inside start..end.
    double timeAt(double x) const;
};

// Waveform bars: about one per 3 pixels.
int waveformBarCount(double width);
// The amplitude of the times u0..u1 (fractions of the peaks' span): the mean of the entries
// covered when the range covers at least one entry, else interpolated between neighbours.
double waveformAmplitude(const QList<double> &peaks, double u0, double u1);
double waveformBarLength(double amplitude, double plotHeight);

struct WaveformBar {
    double x = 0;
    double length = 0;
    double middleTime = 0;
};

// Peaks cover peaksStart..peaksEnd; the bars cover the geometry's span.
std::vector<WaveformBar> waveformBars(const TimelineGeometry &geometry, double plotHeight, const QList<double> &peaks,
    double peaksStart, double peaksEnd);

// The colour of the first region containing t (start <= t < end), else the fallback.
QColor regionColorAt(const QList<TimelineRegion> &regions, double t, const QColor &fallback);

} // namespace wavelorn
