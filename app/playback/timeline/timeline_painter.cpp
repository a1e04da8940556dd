/*
 * Draws one scene in layers, later ones over earlier ones. The waveform, or a plain track when
 * there are no peaks, lies under the marker lines, the selection and the knobs; the ruler comes
 * last, below the plot. The steps share the scene's geometry and one plot height, so their shapes
 * line up. Each sets the pen and brush it uses, because the painter keeps what the step before
 * left behind.
 */
#include "playback/timeline/timeline_painter.h"

#include "playback/timeline/timeline_ruler.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace wavelorn {

namespace {

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

void paintWaveform(QPainter &painter, const TimelineScene &scene, double plotHeight)
{
    const auto &g = scene.geometry;
    const auto bars
        = waveformBars(g, plotHeight, scene.peaks, scene.peaksStart.value_or(g.start), scene.peaksEnd.value_or(g.end));
    const QColor fallback = withAlpha(scene.ink, 90);
    const double middle = plotHeight / 2;
    for (const auto &bar : bars) {
        // A bar has a single colour, taken at its middle time, so a region edge inside a bar does
        // not split it. The round caps lengthen the line by about 1 px at both ends.
        QPen pen(regionColorAt(scene.regions, bar.middleTime, fallback), 1.98);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(bar.x, middle - bar.length / 2), QPointF(bar.x, middle + bar.length / 2));
    }
}

void paintTrack(QPainter &painter, const TimelineScene &scene, double plotHeight)
{
    const auto &g = scene.geometry;
    // Centres the 6 px track: a plot height of 40 puts it at 17..23.
    const double top = plotHeight / 2 - 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(scene.ink, 45));
    painter.drawRoundedRect(QRectF(0, top, g.width, 6), 3, 3);
    for (const auto &region : scene.regions) {
        const double x0 = g.clampedXOf(region.start);
        const double x1 = g.clampedXOf(region.end);
        // A region outside the shown span has both ends clamped to the same edge, leaving no width
        // to draw. A reversed region is skipped here too.
        if (x1 <= x0)
            continue;
        painter.setBrush(region.color);
        painter.drawRoundedRect(QRectF(x0, top, x1 - x0, 6), 3, 3);
    }
}

void paintMarkers(QPainter &painter, const TimelineScene &scene, double plotHeight)
{
    const auto &g = scene.geometry;
    painter.setPen(Qt::NoPen);
    for (const auto &marker : scene.markers) {
        // Not clamped, unlike the regions: a marker outside the span lands beyond the edges
        // instead of sticking to one and showing a wrong time.
        const double x = g.xOf(marker.time);
        // A handle's line uses the ink; its own colour appears on the knob, which paintKnobs adds
        // after the selection.
        if (marker.style == MarkerStyle::Handle) {
            painter.setBrush(scene.ink);
            painter.drawRect(QRectF(x - 1.5, 0, 3, plotHeight));
            continue;
        }
        painter.setBrush(marker.color);
        painter.drawRect(QRectF(x - 1, 2, 2, plotHeight - 4));
        // Only a draggable playhead gets the triangle at the top, 13 px wide and pointing down at
        // its time.
        if (marker.draggable) {
            QPainterPath triangle;
            triangle.moveTo(x - 6.5, 0);
            triangle.lineTo(x + 6.5, 0);
            triangle.lineTo(x, 10);
            triangle.closeSubpath();
            painter.drawPath(triangle);
        }
    }
}

void paintSelection(QPainter &painter, const TimelineScene &scene, double plotHeight)
{
    // Equal or reversed bounds mean no selection, and the negated test also turns away NaN.
    if (!(scene.selectionEnd > scene.selectionStart))
        return;
    const auto &g = scene.geometry;
    const double x0 = g.clampedXOf(scene.selectionStart);
    const double x1 = g.clampedXOf(scene.selectionEnd);
    painter.setPen(QPen(scene.ink, 2));
    painter.setBrush(withAlpha(scene.ink, 18));
    // The 2 px outline straddles the rectangle's edge, so the inset of 1 px keeps it within the
    // plot's height.
    painter.drawRoundedRect(QRectF(x0, 1, x1 - x0, plotHeight - 2), 4, 4);
}

// The knobs sit above everything else: they are what the listener grabs.
void paintKnobs(QPainter &painter, const TimelineScene &scene, double plotHeight)
{
    painter.setPen(QPen(scene.ink, 2));
    for (const auto &marker : scene.markers) {
        if (marker.style != MarkerStyle::Handle)
            continue;
        painter.setBrush(marker.color);
        painter.drawEllipse(QPointF(scene.geometry.xOf(marker.time), plotHeight / 2), 8, 8);
    }
}

void paintRuler(QPainter &painter, const TimelineScene &scene, double plotHeight)
{
    const auto &g = scene.geometry;
    // Passes span() rather than end - start, so an empty span counts as 1 and still gets ticks.
    const auto ticks = rulerTicks(g.start, g.span(), g.width);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(scene.ink, 70), 1));
    for (const auto &tick : ticks.minor)
        painter.drawLine(QPointF(tick.x, plotHeight), QPointF(tick.x, plotHeight + 3));
    // Major ticks also have a minor tick beneath them, so they are drawn second, longer and
    // stronger.
    painter.setPen(QPen(withAlpha(scene.ink, 140), 1));
    for (const auto &tick : ticks.major)
        painter.drawLine(QPointF(tick.x, plotHeight), QPointF(tick.x, plotHeight + 6));

    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    painter.setPen(withAlpha(scene.ink, 190));
    for (const auto &tick : ticks.major) {
        // The interval decides whether the label shows tenths.
        const QString label = formatTick(tick.time, ticks.interval);
        const double width = metrics.horizontalAdvance(label);
        const double left = rulerLabelLeft(tick.x, width, g.width);
        // The text starts 7 px below the plot, 1 px clear of the major ticks.
        painter.drawText(
            QRectF(left, plotHeight + 7, width + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

} // namespace

void paintTimeline(QPainter &painter, const TimelineScene &scene)
{
    // With a ruler, a height of 40 leaves 20 for the plot.
    const double plotHeight = scene.plotHeight();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!scene.peaks.isEmpty())
        paintWaveform(painter, scene, plotHeight);
    else
        paintTrack(painter, scene, plotHeight);
    paintMarkers(painter, scene, plotHeight);
    paintSelection(painter, scene, plotHeight);
    paintKnobs(painter, scene, plotHeight);
    if (scene.showRuler)
        paintRuler(painter, scene, plotHeight);
}

} // namespace wavelorn
