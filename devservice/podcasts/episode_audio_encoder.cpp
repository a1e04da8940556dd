/*
 * Turns a synth's samples into an MP3 or M4A file by pushing them through a GStreamer pipeline
 * that starts at an appsrc and ends at a filesink. The pipeline is built first, then fed one
 * timestamped buffer at a time, and finally told that the stream has ended. Failures inside its
 * threads arrive only as bus messages, so the bus is polled after each buffer and again while the
 * file is being finished. The file is complete only when the end-of-stream message comes back. The
 * pipeline object lives on the stack of the encoding call, so each return path tears it down.
 */
#include "podcasts/episode_audio_encoder.h"

#include "core/shutdown_signal.h"
#include "podcasts/podcast_voice_synth.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <vector>

namespace wavelorn::devservice {

namespace {

// At two bytes a frame a full buffer is 8192 bytes, so the 256 KiB limit below is 32 full buffers.
constexpr int kEncoderFramesPerBuffer = 4096;
// How far the source may run ahead of the encoder.
constexpr guint64 kEncoderQueuedBytes = 256 * 1024;

// Null when the plugin is not installed, which callers must check. The new element has no owner
// until a bin takes it.
GstElement *encoderElement(const char *factory)
{
    return gst_element_factory_make(factory, nullptr);
}

// Whichever AAC encoder this machine has; voaacenc is the quickest.
GstElement *makeAacEncoder()
{
    // The first factory that exists wins. These encoders take the bitrate in bits per second,
    // while lamemp3enc below takes kilobits, hence 40000 here and 32 there.
    for (const char *factory : {"voaacenc", "avenc_aac", "fdkaacenc"}) {
        if (GstElement *encoder = encoderElement(factory)) {
            g_object_set(encoder, "bitrate", 40000, nullptr);
            return encoder;
        }
    }
    return nullptr;
}

GstElement *makeMp3Encoder()
{
    GstElement *encoder = encoderElement("lamemp3enc");
    if (encoder) {
        // The target is an enum private to the plugin, so it is set by its name. Without it the
        // encoder aims at a quality and ignores bitrate and cbr.
        gst_util_set_object_arg(G_OBJECT(encoder), "target", "bitrate");
        g_object_set(encoder, "bitrate", 32, "cbr", TRUE, nullptr);
    }
    return encoder;
}

// Copies the text out before the GError is freed. The message itself stays the caller's to unref.
std::string encoderBusError(GstMessage *message)
{
    GError *gerror = nullptr;
    gst_message_parse_error(message, &gerror, nullptr);
    std::string text = gerror ? gerror->message : "GStreamer error";
    g_clear_error(&gerror);
    return text;
}

// Owns the pipeline and its bus; stops and frees them however the encoding ends.
class EpisodeEncoderPipeline
{
public:
    ~EpisodeEncoderPipeline()
    {
        if (bus)
            gst_object_unref(bus);
        // An element must be in the NULL state before its last reference goes; the state change
        // also stops the streaming threads and closes the file. Both pointers may still be null
        // when build gave up early.
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }

    bool build(DemoAudioFormat format, const std::string &path, std::string &error)
    {
        pipeline = gst_pipeline_new(nullptr);
        source = encoderElement("appsrc");
        GstElement *convert = encoderElement("audioconvert");
        GstElement *encoder = format == DemoAudioFormat::M4a ? makeAacEncoder() : makeMp3Encoder();
        // MP3 gets a Xing header as published podcasts have: players know the length at once.
        GstElement *mux = format == DemoAudioFormat::M4a ? encoderElement("mp4mux") : encoderElement("xingmux");
        GstElement *sink = encoderElement("filesink");
        std::vector<GstElement *> chain{source, convert, encoder};
        // A missing mp4mux goes into the chain as null, so that the check below reports it. A
        // missing xingmux is simply left out and the MP3 goes straight to the sink.
        if (format == DemoAudioFormat::M4a || mux)
            chain.push_back(mux);
        chain.push_back(sink);
        for (GstElement *element : chain) {
            if (!element) {
                error = format == DemoAudioFormat::M4a ? "missing GStreamer elements (appsrc, audioconvert, an AAC encoder, mp4mux)"
                                                       : "missing GStreamer elements (appsrc, audioconvert, lamemp3enc)";
                // Nothing is in the pipeline yet, so the elements that were made have to be
                // released by hand here; the destructor frees only the pipeline.
                for (GstElement *e : chain)
                    if (e)
                        gst_object_unref(e);
                return false;
            }
        }
        // These caps must describe exactly what the feeding loop pushes: 16-bit mono at the
        // synth's rate. The time format goes with the nanosecond timestamps set on each buffer.
        GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                            PodcastVoiceSynth::kRate, "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING,
                                            "interleaved", nullptr);
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);
        if (mux)
            g_object_set(mux, "faststart", TRUE, nullptr);
        g_object_set(sink, "location", path.c_str(), nullptr);
        // From here the pipeline owns the elements, and the source pointer is only borrowed from
        // it.
        for (GstElement *element : chain)
            gst_bin_add(GST_BIN(pipeline), element);
        // M4A links five elements with four links. No resampler is among them, so the encoder has
        // to accept the synth's own rate.
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            if (!gst_element_link(chain[i], chain[i + 1])) {
                error = "cannot link the encoding pipeline";
                return false;
            }
        }
        bus = gst_element_get_bus(pipeline);
        // Only an immediate failure shows here; one that comes later, while the pipeline is
        // starting, is posted on the bus.
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            error = "cannot start the encoding pipeline";
            return false;
        }
        return true;
    }

    // Waits up to the given time for an error (or, with EOS in the mask, the end).
    GstMessage *pop(GstClockTime timeout, bool orEnd)
    {
        // Messages of other types are dropped while waiting. An end-of-stream message would be
        // lost too if orEnd were false, so it must be true once the stream has been ended. The
        // caller unrefs what it gets.
        const auto types = GstMessageType(GST_MESSAGE_ERROR | (orEnd ? GST_MESSAGE_EOS : 0));
        return gst_bus_timed_pop_filtered(bus, timeout, types);
    }

    GstElement *pipeline = nullptr;
    GstElement *source = nullptr;
    GstBus *bus = nullptr;
};

} // namespace

bool encodeEpisodeAudio(PodcastVoiceSynth &synth, DemoAudioFormat format, const std::string &path,
                        const ShutdownSignal &shutdown, std::string &error)
{
    EpisodeEncoderPipeline encoding;
    if (!encoding.build(format, path, error))
        return false;
    GstAppSrc *source = GST_APP_SRC(encoding.source);
    std::vector<std::int16_t> samples(kEncoderFramesPerBuffer);
    std::int64_t frame = 0;
    for (;;) {
        const int frames = synth.render(samples.data(), kEncoderFramesPerBuffer);
        if (frames == 0)
            break;
        const gsize bytes = gsize(frames) * sizeof(std::int16_t);
        GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        gst_buffer_fill(buffer, 0, samples.data(), bytes);
        // Scaled from the running frame total, so rounding does not add up. At 24000 Hz, for
        // example, 4096 frames round down to 170666666 ns; three of those make 511999998, while
        // 12288 frames scale to exactly 512000000.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(guint64(frame), GST_SECOND, PodcastVoiceSynth::kRate);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(guint64(frames), GST_SECOND, PodcastVoiceSynth::kRate);
        frame += frames;
        // The push takes over the buffer even when it fails, so it is not unreffed here.
        if (gst_app_src_push_buffer(source, buffer) != GST_FLOW_OK) {
            error = "the encoder stopped taking audio";
            return false;
        }
        // Never blocks inside appsrc: a pipeline that failed would leave it waiting for ever.
        do {
            if (shutdown.isSet()) {
                error = "the service is stopping";
                return false;
            }
            // With the queue over its limit the wait for an error doubles as the pause that lets
            // the encoder catch up. Otherwise the bus is only glanced at, once for each buffer.
            const GstClockTime wait = gst_app_src_get_current_level_bytes(source) > kEncoderQueuedBytes ? 10 * GST_MSECOND : 0;
            if (GstMessage *message = encoding.pop(wait, false)) {
                error = encoderBusError(message);
                gst_message_unref(message);
                return false;
            }
        } while (gst_app_src_get_current_level_bytes(source) > kEncoderQueuedBytes);
    }
    // Makes the encoder flush what it holds and the muxer finish the file, so the wait below
    // cannot be skipped.
    gst_app_src_end_of_stream(source);
    while (!shutdown.isSet()) {
        // Waits in slices of 100 ms so that a shutdown is noticed between them.
        GstMessage *message = encoding.pop(100 * GST_MSECOND, true);
        if (!message)
            continue;
        const bool ended = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (!ended)
            error = encoderBusError(message);
        gst_message_unref(message);
        return ended;
    }
    error = "the service is stopping";
    return false;
}

} // namespace wavelorn::devservice
