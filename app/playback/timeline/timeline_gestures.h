#pragma once

#include "playback/timeline/timeline_geometry.h"

#include <QList>

namespace wavelorn {

enum class MarkerStyle { Handle, Playhead };

struct TimelineMarker {
    double time = 0;
    MarkerStyle style = MarkerStyle::Handle;
    QColor color;
    bool draggable = false;
    bool hasDragAction = false;
};

// What a press at x takes hold of.
struct TimelineGrab {
    enum class Target { Nothing, Marker, Background };
    Target target = Target::Nothing;
    int markerIndex = -1;

    friend bool operator==(const TimelineGrab &, const TimelineGrab &) = default;
};

// Within this many pixels a press takes a draggable marker rather than the background.
inline constexpr double kMarkerGrabRadius = 24;

// The nearest draggable marker with a drag action within the radius (on equal distance the later
// one); else the background when it seeks; else nothing.
TimelineGrab grabAt(const TimelineGeometry &geometry, const QList<TimelineMarker> &markers, double x, bool seekable);

} // namespace wavelorn
