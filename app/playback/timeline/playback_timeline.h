#pragma once

#include "playback/timeline/timeline_painter.h"

#include <QQuickPaintedItem>
#include <QVariantList>

namespace wavelorn {

// The one time axis of the app (scrub bar, live-rewind strip, trim bar): a track or waveform with
// coloured regions, markers, a selection and an optional ruler; presses and drags become times.
//
// regions: [{start, end, color}]; markers: [{time, style: "handle"|"playhead", color, draggable}].
// A draggable marker is moved through markerDragged/markerReleased; the background reports
// seekRequested only when seekable.
class PlaybackTimeline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY sceneChanged)
    Q_PROPERTY(double end READ end WRITE setEnd NOTIFY sceneChanged)
    Q_PROPERTY(QVariantList regions READ regions WRITE setRegions NOTIFY sceneChanged)
    Q_PROPERTY(QVariantList markers READ markers WRITE setMarkers NOTIFY sceneChanged)
    Q_PROPERTY(double selectionStart READ selectionStart WRITE setSelectionStart NOTIFY sceneChanged)
    Q_PROPERTY(double selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY sceneChanged)
    Q_PROPERTY(QList<double> peaks READ peaks WRITE setPeaks NOTIFY sceneChanged)
    Q_PROPERTY(double peaksStart READ peaksStart WRITE setPeaksStart RESET resetPeaksStart NOTIFY sceneChanged)
    Q_PROPERTY(double peaksEnd READ peaksEnd WRITE setPeaksEnd RESET resetPeaksEnd NOTIFY sceneChanged)
    Q_PROPERTY(bool showRuler READ showRuler WRITE setShowRuler NOTIFY sceneChanged)
    Q_PROPERTY(bool seekable READ seekable WRITE setSeekable NOTIFY seekableChanged)
    Q_PROPERTY(QColor inkColor READ inkColor WRITE setInkColor NOTIFY sceneChanged)
public:
    explicit PlaybackTimeline(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    double start() const { return m_scene.geometry.start; }
    void setStart(double start);
    double end() const { return m_scene.geometry.end; }
    void setEnd(double end);
    QVariantList regions() const { return m_regions; }
    void setRegions(const QVariantList &regions);
    QVariantList markers() const { return m_markers; }
    void setMarkers(const QVariantList &markers);
    double selectionStart() const { return m_scene.selectionStart; }
    void setSelectionStart(double t);
    double selectionEnd() const { return m_scene.selectionEnd; }
    void setSelectionEnd(double t);
    QList<double> peaks() const { return m_scene.peaks; }
    void setPeaks(const QList<double> &peaks);
    // NaN until set: the peaks then cover start..end.
    double peaksStart() const;
    void setPeaksStart(double t);
    void resetPeaksStart();
    double peaksEnd() const;
    void setPeaksEnd(double t);
    void resetPeaksEnd();
    bool showRuler() const { return m_scene.showRuler; }
    void setShowRuler(bool show);
    bool seekable() const { return m_seekable; }
    void setSeekable(bool seekable);
    QColor inkColor() const { return m_scene.ink; }
    void setInkColor(const QColor &color);

    // The time under x, as a press there would report it.
    Q_INVOKABLE double timeAt(double x) const;
    // Where time t is drawn.
    Q_INVOKABLE double xOf(double t) const;

    static QList<TimelineRegion> regionsFrom(const QVariantList &list);
    static QList<TimelineMarker> markersFrom(const QVariantList &list);

Q_SIGNALS:
    void sceneChanged();
    void seekableChanged();
    void seekRequested(double time);
    void markerDragged(int index, double time);
    void markerReleased(int index, double time);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();
    TimelineGeometry geometry() const;
    void reportAt(double x);

    TimelineScene m_scene;
    QVariantList m_regions;
    QVariantList m_markers;
    bool m_seekable = false;
    TimelineGrab m_grab;
    double m_lastTime = 0;
};

} // namespace wavelorn
