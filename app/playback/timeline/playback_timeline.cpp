/*
 * Draws a timeline from a scene description and turns mouse gestures on it into seek and marker
 * signals. Property setters write into m_scene and call changed(), which schedules a repaint and
 * signals; paint() adds the item's current size and hands the scene to paintTimeline(). A press
 * asks grabAt() what was hit and keeps the answer in m_grab, which decides what later moves and
 * the release report. The item does not move markers itself: whoever receives markerDragged has to
 * supply new ones.
 */
#include "playback/timeline/playback_timeline.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

namespace wavelorn {

namespace {

// A colour inside a QML map may arrive as text or as a QColor. Unreadable text yields an invalid
// colour, not an error.
QColor colorFrom(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return QColor::fromString(value.toString());
    return value.value<QColor>();
}

// NaN never equals itself, so without the second test writing NaN over NaN would count as a change
// each time and repaint for nothing.
void setIfChanged(double &field, double value, bool &changed)
{
    if (field == value || (std::isnan(field) && std::isnan(value)))
        return;
    field = value;
    changed = true;
}

} // namespace

PlaybackTimeline::PlaybackTimeline(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // A Qt Quick item accepts no mouse buttons by default; without this no press would arrive.
    setAcceptedMouseButtons(Qt::LeftButton);
    setImplicitHeight(40);
    setAntialiasing(true);
    m_scene.ink = QColor(Qt::black);
}

// Size is copied in at paint time because the scene does not follow the item's resizing by itself.
void PlaybackTimeline::paint(QPainter *painter)
{
    m_scene.geometry.width = width();
    m_scene.height = height();
    paintTimeline(*painter, m_scene);
}

void PlaybackTimeline::changed()
{
    update();
    Q_EMIT sceneChanged();
}

void PlaybackTimeline::setStart(double start)
{
    bool c = false;
    setIfChanged(m_scene.geometry.start, start, c);
    if (c)
        changed();
}

void PlaybackTimeline::setEnd(double end)
{
    bool c = false;
    setIfChanged(m_scene.geometry.end, end, c);
    if (c)
        changed();
}

// The original list is kept for reading the property back, the converted one for drawing. Lists
// are not compared, so setting an equal one repaints and signals as well.
void PlaybackTimeline::setRegions(const QVariantList &regions)
{
    m_regions = regions;
    m_scene.regions = regionsFrom(regions);
    changed();
}

void PlaybackTimeline::setMarkers(const QVariantList &markers)
{
    m_markers = markers;
    m_scene.markers = markersFrom(markers);
    changed();
}

void PlaybackTimeline::setSelectionStart(double t)
{
    bool c = false;
    setIfChanged(m_scene.selectionStart, t, c);
    if (c)
        changed();
}

void PlaybackTimeline::setSelectionEnd(double t)
{
    bool c = false;
    setIfChanged(m_scene.selectionEnd, t, c);
    if (c)
        changed();
}

void PlaybackTimeline::setPeaks(const QList<double> &peaks)
{
    m_scene.peaks = peaks;
    changed();
}

double PlaybackTimeline::peaksStart() const
{
    return m_scene.peaksStart.value_or(std::numeric_limits<double>::quiet_NaN());
}

// NaN stands for unset, since a double property cannot carry an empty optional; peaksStart()
// translates it back the same way.
void PlaybackTimeline::setPeaksStart(double t)
{
    m_scene.peaksStart = std::isnan(t) ? std::nullopt : std::optional<double>(t);
    changed();
}

void PlaybackTimeline::resetPeaksStart()
{
    setPeaksStart(std::numeric_limits<double>::quiet_NaN());
}

double PlaybackTimeline::peaksEnd() const
{
    return m_scene.peaksEnd.value_or(std::numeric_limits<double>::quiet_NaN());
}

void PlaybackTimeline::setPeaksEnd(double t)
{
    m_scene.peaksEnd = std::isnan(t) ? std::nullopt : std::optional<double>(t);
    changed();
}

void PlaybackTimeline::resetPeaksEnd()
{
    setPeaksEnd(std::numeric_limits<double>::quiet_NaN());
}

void PlaybackTimeline::setShowRuler(bool show)
{
    if (m_scene.showRuler == show)
        return;
    m_scene.showRuler = show;
    changed();
}

// Needs no repaint: the flag is not part of the scene and matters only to the next press, where it
// is given to grabAt().
void PlaybackTimeline::setSeekable(bool seekable)
{
    if (m_seekable == seekable)
        return;
    m_seekable = seekable;
    Q_EMIT seekableChanged();
}

void PlaybackTimeline::setInkColor(const QColor &color)
{
    if (m_scene.ink == color)
        return;
    m_scene.ink = color;
    changed();
}

// The width stored in the scene dates from the last paint, so the copy gets the current one;
// otherwise a click after a resize could map to the wrong time.
TimelineGeometry PlaybackTimeline::geometry() const
{
    TimelineGeometry g = m_scene.geometry;
    g.width = width();
    return g;
}

double PlaybackTimeline::timeAt(double x) const
{
    return geometry().timeAt(x);
}

double PlaybackTimeline::xOf(double t) const
{
    return geometry().xOf(t);
}

// No entry is skipped: a missing start or end reads as 0, and an entry that is not a map becomes a
// region from 0 to 0 with an invalid colour.
QList<TimelineRegion> PlaybackTimeline::regionsFrom(const QVariantList &list)
{
    QList<TimelineRegion> regions;
    for (const auto &entry : list) {
        const auto map = entry.toMap();
        regions.append({ map.value(QStringLiteral("start")).toDouble(), map.value(QStringLiteral("end")).toDouble(),
            colorFrom(map.value(QStringLiteral("color"))) });
    }
    return regions;
}

// Yields one marker per entry in the same order, so an index in the scene is also the index in the
// list QML supplied. Any style other than "playhead", a missing one included, gives a handle.
QList<TimelineMarker> PlaybackTimeline::markersFrom(const QVariantList &list)
{
    QList<TimelineMarker> markers;
    for (const auto &entry : list) {
        const auto map = entry.toMap();
        TimelineMarker marker;
        marker.time = map.value(QStringLiteral("time")).toDouble();
        marker.style = map.value(QStringLiteral("style")).toString() == QLatin1String("playhead")
            ? MarkerStyle::Playhead
            : MarkerStyle::Handle;
        marker.color = colorFrom(map.value(QStringLiteral("color")));
        marker.draggable = map.value(QStringLiteral("draggable")).toBool();
        // Here a draggable marker always has its drag signal.
        marker.hasDragAction = marker.draggable;
        markers.append(marker);
    }
    return markers;
}

// Remembers the time for the release, then signals according to what the press took hold of. A
// background gesture therefore requests a seek on the press and again on each move, not just at
// the end.
void PlaybackTimeline::reportAt(double x)
{
    m_lastTime = timeAt(x);
    if (m_grab.target == TimelineGrab::Target::Marker)
        Q_EMIT markerDragged(m_grab.markerIndex, m_lastTime);
    else if (m_grab.target == TimelineGrab::Target::Background)
        Q_EMIT seekRequested(m_lastTime);
}

void PlaybackTimeline::mousePressEvent(QMouseEvent *event)
{
    // The target is settled once per gesture. It holds a marker index, so replacing the marker
    // list in response to a drag does not break the gesture, but the dragged marker must keep its
    // place in the list.
    m_grab = grabAt(geometry(), m_scene.markers, event->position().x(), m_seekable);
    if (m_grab.target == TimelineGrab::Target::Nothing) {
        // An ignored press is offered to the items beneath this one.
        event->ignore();
        return;
    }
    event->accept();
    // Keeps a surrounding Flickable from taking over the gesture once the pointer has moved far
    // enough.
    setKeepMouseGrab(true);
    reportAt(event->position().x());
}

void PlaybackTimeline::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grab.target == TimelineGrab::Target::Nothing) {
        event->ignore();
        return;
    }
    reportAt(event->position().x());
}

void PlaybackTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    // The grab is copied and cleared before the signal, so a handler of markerReleased already
    // finds the gesture finished.
    const TimelineGrab grab = m_grab;
    m_grab = {};
    setKeepMouseGrab(false);
    // Reports the time of the last press or move; the release position itself is not converted. A
    // background gesture sends nothing here, as its seeks have already gone out.
    if (grab.target == TimelineGrab::Target::Marker)
        Q_EMIT markerReleased(grab.markerIndex, m_lastTime);
    event->accept();
}

void PlaybackTimeline::mouseUngrabEvent()
{
    // A cancelled gesture lets go without calling anything.
    m_grab = {};
    setKeepMouseGrab(false);
}

void PlaybackTimeline::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item leaves its picture valid; only a new size changes the mapping from time to
    // pixels.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

} // namespace wavelorn
