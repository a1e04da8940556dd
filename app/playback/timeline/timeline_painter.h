#pragma once

#include "playback/timeline/timeline_gestures.h"

#include <optional>

class QPainter;

namespace wavelorn {

// Everything one frame of a timeline shows.
struct TimelineScene {
    TimelineGeometry geometry;
    double height = 40;
    bool showRuler = false;
    QList<TimelineRegion> regions;
    QList<TimelineMarker> markers;
    double selectionStart = 0;
    double selectionEnd = 0;
    QList<double> peaks;
    std::optional<double> peaksStart;
    std::optional<double> peaksEnd;
    QColor ink;

    // The ruler takes this much of the height under the plot.
    static constexpr double kRulerHeight = 20;
    double plotHeight() const { return showRuler ? height - kRulerHeight : height; }
};

void paintTimeline(QPainter &painter, const TimelineScene &scene);

} // namespace wavelorn
