/*
 * Picks the target of a press by comparing distances in pixels, so a marker's reach is the same
 * for any time span.
 */
#include "playback/timeline/timeline_gestures.h"

#include <cmath>

namespace wavelorn {

TimelineGrab grabAt(const TimelineGeometry &geometry, const QList<TimelineMarker> &markers, double x, bool seekable)
{
    TimelineGrab grab;
    // Starts at the radius and shrinks with each hit, so one comparison tests both reach and
    // nearness.
    double best = kMarkerGrabRadius;
    for (int i = 0; i < markers.size(); ++i) {
        const auto &marker = markers[i];
        if (!marker.draggable || !marker.hasDragAction)
            continue;
        const double distance = std::abs(geometry.xOf(marker.time) - x);
        if (distance <= best) {
            best = distance;
            grab = { TimelineGrab::Target::Marker, i };
        }
    }
    if (grab.target == TimelineGrab::Target::Nothing && seekable)
        grab.target = TimelineGrab::Target::Background;
    return grab;
}

} // namespace wavelorn
