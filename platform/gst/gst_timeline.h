#pragma once

#include "core/clock.h"

#include <gst/gst.h>

#include <optional>

namespace wavelorn::gst {

// Where a pipeline stands. A live HLS playlist has no duration (the DURATION query answers
// NONE) but a seekable window that slides; the app wants that window's length as the duration
// and the play point inside it as the position.
struct Timeline
{
    std::optional<Duration> duration;
    Duration position{0};
    bool liveWindow = false;
    gint64 windowStartNs = 0;

    // A file or finished recording: seeks and rate changes apply.
    bool onDemand() const { return duration.has_value() && !liveWindow; }
};

Timeline readTimeline(GstElement *pipeline);

// Whether the pipeline can seek in time now: a file, or an HTTP source that takes ranges, also
// before its length is known (an MP3 without a Xing header learns it only as it plays).
bool seekableInTime(GstElement *pipeline);

// The stream time to seek to for a position as the app sees it (inside the window when live).
gint64 seekTargetNs(const Timeline &timeline, Duration position);

} // namespace wavelorn::gst
