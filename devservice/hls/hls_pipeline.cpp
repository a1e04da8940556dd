/*
 * Turns a station's stream into HLS files with two GStreamer pipelines joined by application code.
 * The ingest decodes to raw PCM and its appsink calls pushSample() on a streaming thread, which
 * restamps each buffer and feeds the packager's appsrc. The owner calls start() and then poll()
 * regularly, which reads both buses and reports titles, the title source and errors. The PCM
 * format is fixed in rawCaps(), and the frame arithmetic depends on it.
 */
#include "hls/hls_pipeline.h"

#include "core/text.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace wavelorn::devservice {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// 2 channels of 2 bytes make 4 bytes per frame. This has to agree with the S16LE format in
// rawCaps().
constexpr gsize kBytesPerFrame = kChannels * sizeof(gint16);
// Segments a player may still be reading stay on disk a little after they left the playlist.
constexpr unsigned kExtraFiles = 4;

// The caller owns the returned caps. Both pipelines use them, so what leaves the ingest is what
// the packager's appsrc declares.
GstCaps *rawCaps()
{
    return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, kRate, "channels",
                               G_TYPE_INT, kChannels, "layout", G_TYPE_STRING, "interleaved", nullptr);
}

// ICY titles arrive as one "Artist - Title"; Vorbis comments as two tags, joined the same way.
std::string titleOf(const GstTagList *tags)
{
    gchar *title = nullptr;
    gchar *artist = nullptr;
    gst_tag_list_get_string(tags, GST_TAG_TITLE, &title);
    gst_tag_list_get_string(tags, GST_TAG_ARTIST, &artist);
    std::string out = title ? title : "";
    const std::string by = artist ? artist : "";
    // Adds the artist unless the title already starts with it: "Blue" by "Nina" becomes "Nina -
    // Blue", and "Nina - Blue" stays unchanged.
    if (!out.empty() && !by.empty() && out.rfind(by + " - ", 0) != 0)
        out = by + " - " + out;
    g_free(title);
    g_free(artist);
    return out;
}

// The response header of that name (any case) as text, or empty.
std::string headerValue(const GstStructure *headers, const std::string &name)
{
    for (int i = 0; i < gst_structure_n_fields(headers); ++i) {
        const char *field = gst_structure_nth_field_name(headers, guint(i));
        // Only the field is lowered, so the caller must pass the name in lower case.
        if (asciiLower(field) != name)
            continue;
        const GValue *value = gst_structure_get_value(headers, field);
        if (G_VALUE_HOLDS_STRING(value))
            return g_value_get_string(value) ? g_value_get_string(value) : "";
        // The header exists but isn't a plain string; a non-empty result still lets callers see
        // that it is present.
        return "?";
    }
    return {};
}

std::string errorText(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string text = error && error->message ? error->message : "stream error";
    g_clear_error(&error);
    return text;
}

} // namespace

const char *titleSourceName(TitleSource source)
{
    switch (source) {
    case TitleSource::Icy: return "icy";
    case TitleSource::Stream: return "stream";
    case TitleSource::None: return "none";
    case TitleSource::Unknown: break;
    }
    return "unknown";
}

HlsPipeline::HlsPipeline(std::string url, std::string directory, int segmentSeconds, int windowSeconds)
    : m_url(std::move(url)), m_directory(std::move(directory)), m_segmentSeconds(segmentSeconds), m_windowSeconds(windowSeconds)
{
}

HlsPipeline::~HlsPipeline()
{
    stop();
}

// Meant for one call per object, as the build methods overwrite the pipeline pointers. After a
// failure the parts already built stay in the members until the destructor's stop() releases them.
bool HlsPipeline::start(std::string &error)
{
    if (!buildPackager(error) || !buildIngest(error))
        return false;
    // The packager starts first, so its appsrc is ready when the ingest's thread delivers the
    // first sample. Only an immediate failure shows here; a station that can't be reached turns up
    // later in poll().
    if (gst_element_set_state(m_packager, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE
        || gst_element_set_state(m_ingest, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        error = "the packaging pipeline did not start";
        return false;
    }
    return true;
}

bool HlsPipeline::buildIngest(std::string &error)
{
    m_ingest = gst_pipeline_new("hls-ingest");
    GstElement *source = gst_element_factory_make("souphttpsrc", nullptr);
    GstElement *decoder = gst_element_factory_make("decodebin", nullptr);
    m_convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    GstElement *all[] = {source, decoder, m_convert, resample, filter, sink};
    // The elements aren't in a bin yet, so those that were created must be released one by one.
    // m_convert is then cleared to avoid a dangling pointer; the empty pipeline stays for stop().
    if (std::any_of(std::begin(all), std::end(all), [](GstElement *e) { return e == nullptr; })) {
        for (GstElement *e : all)
            if (e)
                gst_object_unref(e);
        m_convert = nullptr;
        error = "missing GStreamer elements (souphttpsrc, decodebin, audioconvert, audioresample, appsink)";
        return false;
    }
    // iradio-mode asks for ICY metadata; decodebin then plugs icydemux, whose titles reach the bus.
    g_object_set(source, "location", m_url.c_str(), "iradio-mode", TRUE, "is-live", TRUE, "timeout", 15u, "user-agent",
                 "wavelorn-devservice", nullptr);
    GstCaps *caps = rawCaps();
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // Samples are handed on as soon as they are decoded instead of waiting for the pipeline clock.
    g_object_set(sink, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    // pushSample() takes over the pulled sample. The callback holds a bare this pointer, so the
    // ingest must be stopped before the object goes away, which the destructor does.
    callbacks.new_sample = [](GstAppSink *appsink, gpointer self) {
        static_cast<HlsPipeline *>(self)->pushSample(gst_app_sink_pull_sample(appsink));
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(m_ingest), source, decoder, m_convert, resample, filter, sink, nullptr);
    // decodebin has no output pads until it has recognised the stream, so the link from decoder to
    // m_convert is made in onPadAdded(). Only the two fixed halves are linked below.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(onPadAdded), this);
    if (!gst_element_link(source, decoder) || !gst_element_link_many(m_convert, resample, filter, sink, nullptr)) {
        error = "cannot link the ingest pipeline";
        return false;
    }
    return true;
}

bool HlsPipeline::buildPackager(std::string &error)
{
    m_packager = gst_pipeline_new("hls-packager");
    m_appsrc = gst_element_factory_make("appsrc", nullptr);
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *encoder = gst_element_factory_make("avenc_aac", nullptr);
    // Either AAC encoder will do; voaacenc is tried only when avenc_aac isn't installed.
    if (!encoder)
        encoder = gst_element_factory_make("voaacenc", nullptr);
    GstElement *parse = gst_element_factory_make("aacparse", nullptr);
    GstElement *sink = gst_element_factory_make("hlssink2", nullptr);
    GstElement *all[] = {m_appsrc, convert, encoder, parse, sink};
    if (std::any_of(std::begin(all), std::end(all), [](GstElement *e) { return e == nullptr; })) {
        for (GstElement *e : all)
            if (e)
                gst_object_unref(e);
        m_appsrc = nullptr;
        error = "missing GStreamer elements (appsrc, audioconvert, avenc_aac, aacparse, hlssink2)";
        return false;
    }
    GstCaps *caps = rawCaps();
    // The time format is needed because pushSample() puts timestamps in nanoseconds on the
    // buffers.
    g_object_set(m_appsrc, "caps", caps, "format", GST_FORMAT_TIME, "is-live", FALSE, "max-bytes", guint64(4 << 20), nullptr);
    gst_caps_unref(caps);
    g_object_set(encoder, "bitrate", 128000, nullptr);
    // Rounds the window up to whole segments, with 3 as the minimum. A 30 s window of 4 s segments
    // gives (30 + 3) / 4 = 8, and 12 files kept on disk; a 6 s window gives 2, raised to 3.
    // m_segmentSeconds must be above zero.
    const unsigned segments = unsigned(std::max(3, (m_windowSeconds + m_segmentSeconds - 1) / m_segmentSeconds));
    const std::string location = m_directory + "/segment%05d.ts";
    const std::string playlist = m_directory + "/" + kPlaylistName;
    g_object_set(sink, "location", location.c_str(), "playlist-location", playlist.c_str(), "target-duration",
                 unsigned(m_segmentSeconds), "playlist-length", segments, "max-files", segments + kExtraFiles,
                 "send-keyframe-requests", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(m_packager), m_appsrc, convert, encoder, parse, sink, nullptr);
    if (!gst_element_link_many(m_appsrc, convert, encoder, parse, sink, nullptr)) {
        error = "cannot link the packaging pipeline";
        return false;
    }
    return true;
}

void HlsPipeline::stop()
{
    // The source first, so that nothing is pushed into a packager that is going away.
    for (GstElement **pipeline : {&m_ingest, &m_packager}) {
        if (!*pipeline)
            continue;
        // Going to NULL ends the pipeline's streaming threads, so once the ingest has passed here
        // pushSample() no longer runs. It must happen before the unref, since an element may not
        // be freed while still running.
        gst_element_set_state(*pipeline, GST_STATE_NULL);
        gst_object_unref(*pipeline);
        *pipeline = nullptr;
    }
    // These two belong to their pipelines and went with them, so they are only cleared. With all
    // pointers null, a second stop() does nothing.
    m_convert = m_appsrc = nullptr;
}

// Runs on a GStreamer thread whenever decodebin exposes a stream. Pads that don't carry audio,
// such as video, stay unlinked.
void HlsPipeline::onPadAdded(GstElement *, GstPad *pad, gpointer data)
{
    auto *self = static_cast<HlsPipeline *>(data);
    // A new pad may not have fixed caps yet; then the caps it could produce are asked for instead.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool audio = caps && gst_caps_get_size(caps) > 0
        && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps)
        gst_caps_unref(caps);
    if (!audio)
        return;
    // Each chain of a chained Ogg stream comes out of a new decoder pad: it takes the old one's place.
    GstPad *sink = gst_element_get_static_pad(self->m_convert, "sink");
    // The sink pad accepts one peer at a time, so the old link has to go before the new one can be
    // made. gst_pad_get_peer() returns a reference, hence the unref.
    if (GstPad *old = gst_pad_get_peer(sink)) {
        gst_pad_unlink(old, sink);
        gst_object_unref(old);
    }
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

void HlsPipeline::pushSample(GstSample *sample)
{
    // On the ingest's streaming thread.
    if (!sample)
        return;
    // The sample's buffer may be shared, so the timestamps go on a copy. The copy holds its own
    // references to the audio memory, which lets the sample be released right away.
    GstBuffer *buffer = gst_buffer_copy(gst_sample_get_buffer(sample));
    gst_sample_unref(sample);
    const std::uint64_t frames = gst_buffer_get_size(buffer) / kBytesPerFrame;
    // fetch_add() returns the count before this buffer, which is its start position. With 44100
    // frames already sent, a buffer of 4096 bytes is 1024 frames, starts at exactly 1 s and lasts
    // about 23.2 ms.
    const std::uint64_t first = m_frames.fetch_add(frames);
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(first, GST_SECOND, kRate);
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, kRate);
    // The new timestamps run on without a gap, so a break flagged by the station's decoder no
    // longer applies.
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
    // Takes ownership of the buffer, so there is no unref here.
    gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), buffer);
}

// Empties both buses without waiting. If several titles are queued the last one is reported, but
// the first error is kept, and an ingest error goes before a packager error. Before start() or
// after a stop the update is empty.
HlsPipelineUpdate HlsPipeline::poll()
{
    HlsPipelineUpdate update;
    if (!m_ingest || !m_packager)
        return update;
    GstBus *ingestBus = gst_element_get_bus(m_ingest);
    while (GstMessage *message = gst_bus_pop(ingestBus)) {
        readIngestMessage(message, update);
        gst_message_unref(message);
    }
    gst_object_unref(ingestBus);
    GstBus *packagerBus = gst_element_get_bus(m_packager);
    // Popping with a filter also discards the other messages it passes, so they don't pile up on
    // the bus.
    while (GstMessage *message = gst_bus_pop_filtered(packagerBus, GST_MESSAGE_ERROR)) {
        if (!update.error)
            update.error = "packaging failed: " + errorText(message);
        gst_message_unref(message);
    }
    gst_object_unref(packagerBus);
    return update;
}

void HlsPipeline::readIngestMessage(GstMessage *message, HlsPipelineUpdate &update)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        // Picks the most telling text: a status of 400 or more is named, such as "HTTP 404"; 0
        // means no response status has been seen; otherwise GStreamer's own text is used. The
        // status is a member because the headers may have been read by an earlier poll().
        if (!update.error)
            update.error = m_httpStatus >= 400 ? "the station answered HTTP " + std::to_string(m_httpStatus)
                : m_httpStatus == 0             ? "no answer from the station (" + errorText(message) + ")"
                                                : errorText(message);
        break;
    case GST_MESSAGE_EOS:
        if (!update.error)
            update.error = "the station's stream ended";
        break;
    case GST_MESSAGE_TAG: {
        GstTagList *tags = nullptr;
        gst_message_parse_tag(message, &tags);
        const std::string title = titleOf(tags);
        gst_tag_list_unref(tags);
        // Streams may repeat their tags, so only a title that differs from the last one is
        // reported.
        if (!title.empty() && title != m_title) {
            m_title = title;
            update.title = title;
        }
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure *s = gst_message_get_structure(message);
        if (!s || !gst_structure_has_name(s, "http-headers"))
            break;
        guint status = 0;
        if (gst_structure_get_uint(s, "http-status-code", &status))
            m_httpStatus = int(status);
        const GValue *value = gst_structure_get_value(s, "response-headers");
        if (!value || !GST_VALUE_HOLDS_STRUCTURE(value))
            break;
        const GstStructure *headers = gst_value_get_structure(value);
        // icy-metaint is tested first, so a station that sends it counts as Icy whatever its
        // content type.
        if (!headerValue(headers, "icy-metaint").empty())
            update.source = TitleSource::Icy;
        else if (asciiLower(headerValue(headers, "content-type")).find("ogg") != std::string::npos)
            update.source = TitleSource::Stream; // Vorbis comments
        else
            update.source = TitleSource::None;
        break;
    }
    default:
        break;
    }
}

// In a playlist, non-empty lines without a leading '#' are segment addresses. A file that doesn't
// exist yet reads as no lines and gives false.
bool HlsPipeline::listsSegments(int count) const
{
    std::ifstream file(m_directory + "/" + kPlaylistName);
    std::string line;
    int listed = 0;
    while (std::getline(file, line))
        if (!line.empty() && line.front() != '#' && line.find_first_not_of(" \r\t") != std::string::npos && ++listed >= count)
            return true;
    return false;
}

} // namespace wavelorn::devservice
