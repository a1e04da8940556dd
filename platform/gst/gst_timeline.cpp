/*
 * Asks a pipeline for its position, its duration and, failing a duration, its seekable range, and
 * reduces the answers to one Timeline in milliseconds. seekTargetNs goes the other way, from a
 * position in that Timeline back to stream nanoseconds. Nothing is kept between calls, so a
 * sliding window's start is only as fresh as the Timeline handed in.
 */
#include "gst/gst_timeline.h"

#include <algorithm>

namespace wavelorn::gst {

namespace {

Duration toDuration(gint64 ns)
{
    return Duration(ns / GST_MSECOND);
}

} // namespace

Timeline readTimeline(GstElement *pipeline)
{
    Timeline timeline;
    if (!pipeline)
        return timeline;
    gint64 position = -1;
    gint64 duration = -1;
    const bool hasPosition = gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) && position >= 0;
    // A duration of zero counts as unknown, like a failed query, and falls through to the seekable
    // range.
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0) {
        timeline.duration = toDuration(duration);
        timeline.position = hasPosition ? toDuration(std::min(position, duration)) : Duration::zero();
        return timeline;
    }
    GstQuery *query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    gint64 start = -1;
    gint64 end = -1;
    if (gst_element_query(pipeline, query))
        gst_query_parse_seeking(query, nullptr, &seekable, &start, &end);
    gst_query_unref(query);
    // Window 600 s to 900 s with the play point at 870 s: duration 300 s, position 270 s. The
    // clamp covers a play point that the window has slid past.
    if (seekable && start >= 0 && end > start) {
        timeline.liveWindow = true;
        timeline.windowStartNs = start;
        timeline.duration = toDuration(end - start);
        if (hasPosition)
            timeline.position = toDuration(std::clamp(position - start, gint64(0), end - start));
        return timeline;
    }
    if (hasPosition)
        timeline.position = toDuration(position);
    return timeline;
}

bool seekableInTime(GstElement *pipeline)
{
    GstQuery *query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(pipeline, query))
        gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    gst_query_unref(query);
    return seekable;
}

gint64 seekTargetNs(const Timeline &timeline, Duration position)
{
    // Undoes readTimeline: 270 s in a window starting at 600 s gives 870 s.
    gint64 target = std::max<gint64>(0, position.count()) * GST_MSECOND;
    if (timeline.duration)
        target = std::min<gint64>(target, timeline.duration->count() * GST_MSECOND);
    return timeline.liveWindow ? timeline.windowStartNs + target : target;
}

} // namespace wavelorn::gst
