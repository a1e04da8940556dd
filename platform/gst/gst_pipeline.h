#pragma once

#include "gst/gst_load_error.h"

#include <QUrl>

#include <gst/gst.h>

#include <atomic>
#include <memory>

namespace wavelorn::gst {

// For the timing trace of the benchmarks: audio is heard once a buffer reached the sink and
// the pipeline plays, whichever comes last. Armed by a new source or a seek; reports once.
struct FirstAudioWatch
{
    std::atomic<bool> armed{false};
    std::atomic<double> bufferAtMs{0};
    std::atomic<double> playAtMs{0};
    const char *event = "first-audio";

    void arm(const char *name, bool playing);
    void notePlay();
    void noteBuffer();

private:
    void report();
};

// One source's playbin and what the engine knows about it. Ending it (the destructor) removes
// the bus watch, sets the state to NULL and so releases the connection.
struct Pipeline
{
    quint64 generation = 0;
    QUrl url;
    GstElement *playbin = nullptr;
    GstPad *sinkPad = nullptr;
    bool watching = false;
    // Buffers seen at the source and at the sink, counted on the streaming threads, plus
    // buffering progress: the stall watchdog's measure of a source that still delivers.
    std::shared_ptr<std::atomic<quint64>> activity = std::make_shared<std::atomic<quint64>>(0);
    // Only with the timing trace on.
    std::shared_ptr<FirstAudioWatch> firstAudio;
    bool loaded = false;
    bool live = false; // no preroll: buffering does not hold it
    GstState target = GST_STATE_PAUSED;
    int bufferingPercent = 100;
    LoadFailure failure;

    Pipeline() = default;
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;
    ~Pipeline();

    quint64 activityCount() const { return activity->load(std::memory_order_relaxed); }
    void noteActivity() { activity->fetch_add(1, std::memory_order_relaxed); }
};

// playbin3 for HLS playlists, playbin for everything else (see the definition for why).
const char *playbinFor(const QUrl &url);

// A playbin for the source in NULL state: the configured audio sink, scaletempo as audio
// filter, audio only, the volume, and the watchdog's taps. Null when GStreamer lacks the
// element.
std::unique_ptr<Pipeline> buildPipeline(const QUrl &url, double volume);

} // namespace wavelorn::gst
