#include "gst/gst_pipeline.h"

#include "gst/gst_support.h"

#include "core/timing_trace.h"

namespace wavelorn::gst {

namespace {

using Activity = std::shared_ptr<std::atomic<quint64>>;

// GstPlayFlags of playbin and playbin3 (not in a public header).
constexpr guint PlayFlagVideo = 1u << 0;
constexpr guint PlayFlagText = 1u << 2;
constexpr guint PlayFlagVis = 1u << 3;

// souphttpsrc gives up on a silent server after its own timeout (15 s by default), which
// would race our load limit; ours decides, the source's only catches what nothing else does.
constexpr guint SourceTimeoutSeconds = 30;

// Runs on streaming threads: only counts, the watchdog reads the count on the event loop.
GstPadProbeReturn countActivity(GstPad *, GstPadProbeInfo *, gpointer data)
{
    (*static_cast<Activity *>(data))->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

void releaseActivity(gpointer data)
{
    delete static_cast<Activity *>(data);
}

void tapActivity(GstPad *pad, const Activity &activity)
{
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), countActivity,
                      new Activity(activity), releaseActivity);
}

GstPadProbeReturn noteFirstAudioBuffer(GstPad *, GstPadProbeInfo *, gpointer data)
{
    (*static_cast<std::shared_ptr<FirstAudioWatch> *>(data))->noteBuffer();
    return GST_PAD_PROBE_OK;
}

void releaseFirstAudioWatch(gpointer data)
{
    delete static_cast<std::shared_ptr<FirstAudioWatch> *>(data);
}

// What the server took (first bytes in) against what the pipeline took (those bytes to the sink).
GstPadProbeReturn traceFirstData(GstPad *, GstPadProbeInfo *, gpointer)
{
    traceTiming("engine-first-data");
    return GST_PAD_PROBE_REMOVE;
}

// Emitted by the playbin on whatever thread sets the source up.
void onSourceSetup(GstElement *, GstElement *source, gpointer data)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "timeout"))
        g_object_set(source, "timeout", SourceTimeoutSeconds, nullptr);
    if (GstPad *pad = gst_element_get_static_pad(source, "src")) {
        tapActivity(pad, *static_cast<Activity *>(data));
        if (timingTraceEnabled())
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, traceFirstData, nullptr, nullptr);
        gst_object_unref(pad);
    }
}

void releaseSourceTap(gpointer data, GClosure *)
{
    releaseActivity(data);
}

} // namespace

void FirstAudioWatch::arm(const char *name, bool playing)
{
    event = name;
    bufferAtMs = 0;
    playAtMs = playing ? timingNowMs() : 0;
    armed = true;
}

void FirstAudioWatch::notePlay()
{
    if (armed && playAtMs == 0) {
        playAtMs = timingNowMs();
        report();
    }
}

void FirstAudioWatch::noteBuffer()
{
    if (armed && bufferAtMs == 0) {
        bufferAtMs = timingNowMs();
        report();
    }
}

void FirstAudioWatch::report()
{
    if (bufferAtMs > 0 && playAtMs > 0 && armed.exchange(false))
        traceTiming(event);
}

Pipeline::~Pipeline()
{
    if (playbin) {
        if (watching) {
            ObjectPtr<GstBus> bus(gst_element_get_bus(playbin));
            gst_bus_remove_watch(bus.get());
        }
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
    if (sinkPad)
        gst_object_unref(sinkPad);
}

// playbin3 (with hlsdemux2) is the one that gives a live HLS playlist its seekable window.
// Everything else goes to playbin: in GStreamer 1.22, playbin3 stops with a not-linked error
// where an Ogg radio stream starts its next chain, which it does at every title change.
const char *playbinFor(const QUrl &url)
{
    return url.toString().toLower().contains(QLatin1String(".m3u8")) ? "playbin3" : "playbin";
}

std::unique_ptr<Pipeline> buildPipeline(const QUrl &url, double volume)
{
    GstElement *playbin = gst_element_factory_make(playbinFor(url), nullptr);
    if (!playbin)
        return nullptr;
    auto pipeline = std::make_unique<Pipeline>();
    pipeline->url = url;
    pipeline->failure.url = url;
    pipeline->playbin = GST_ELEMENT(gst_object_ref_sink(playbin));
    if (GstElement *sink = createAudioSink()) {
        pipeline->sinkPad = gst_element_get_static_pad(sink, "sink");
        if (pipeline->sinkPad)
            tapActivity(pipeline->sinkPad, pipeline->activity);
        if (pipeline->sinkPad && timingTraceEnabled()) {
            pipeline->firstAudio = std::make_shared<FirstAudioWatch>();
            pipeline->firstAudio->arm("first-audio", false);
            gst_pad_add_probe(pipeline->sinkPad, GST_PAD_PROBE_TYPE_BUFFER, noteFirstAudioBuffer,
                              new std::shared_ptr<FirstAudioWatch>(pipeline->firstAudio), releaseFirstAudioWatch);
        }
        g_object_set(playbin, "audio-sink", sink, nullptr);
    }
    if (GstElement *filter = createTempoFilter())
        g_object_set(playbin, "audio-filter", filter, nullptr);
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    g_object_set(playbin, "flags", flags & ~(PlayFlagVideo | PlayFlagText | PlayFlagVis), nullptr);
    g_object_set(playbin, "uri", url.toEncoded().constData(), "volume", volume, nullptr);
    g_signal_connect_data(playbin, "source-setup", G_CALLBACK(onSourceSetup), new Activity(pipeline->activity),
                          releaseSourceTap, GConnectFlags(0));
    return pipeline;
}

} // namespace wavelorn::gst
