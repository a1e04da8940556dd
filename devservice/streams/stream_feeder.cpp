/*
 * A worker thread builds a GStreamer pipeline, polls its bus, announces titles on a timer, then
 * tears the pipeline down and tries again after a growing pause. Audio is produced on demand on
 * the source's streaming thread, which keeps drawing from the same synth across restarts. An MP3
 * title change is an HTTP request beside the running pipeline, while an Ogg one replaces the
 * encoder and muxer inside it. During that swap the pad probes report progress to the worker
 * through m_swap, guarded by m_swapMutex.
 */
#include "streams/stream_feeder.h"

#include "core/log.h"

#include <gst/app/gstappsrc.h>
#include <gst/tag/tag.h>

#include <QUrl>

#include <httplib.h>

namespace wavelorn::devservice {

namespace {

// At 44100 Hz this is about 23 ms of sound, or 4096 bytes of 16-bit stereo.
constexpr int kFramesPerBuffer = 1024;

using Clock = std::chrono::steady_clock;

// Gives a floating reference that gst_bin_add() later takes over, or null when the element's
// plugin is not installed.
GstElement *make(const char *factory)
{
    return gst_element_factory_make(factory, nullptr);
}

// Encodes everything outside the unreserved characters, so "/melody.mp3" becomes "%2Fmelody.mp3"
// and an "&" in a title cannot start a new query parameter.
std::string urlEncode(const std::string &text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

} // namespace

// The shutdown signal is held by reference and must outlive the feeder. m_synth reads
// m_mount.sound, which works because m_mount is declared, and so initialised, before it.
StreamFeeder::StreamFeeder(DemoMount mount, IcecastAccess icecast, std::chrono::seconds titleInterval,
                           const ShutdownSignal &shutdown)
    : m_mount(std::move(mount)), m_icecast(std::move(icecast)), m_interval(titleInterval), m_shutdown(shutdown),
      m_synth(ToneSynth::create(m_mount.sound))
{
    // title() takes its index modulo the list size, so the list must hold at least one entry.
    if (m_mount.titles.empty())
        m_mount.titles.push_back("Wavelorn - " + m_mount.name);
}

// Destroying a std::thread that is still joinable ends the process, so the worker has to be joined
// first.
StreamFeeder::~StreamFeeder()
{
    stop();
}

// Call this once per object: m_stop is not cleared after stop(), and assigning over a running
// thread terminates the process.
void StreamFeeder::start()
{
    m_thread = std::thread([this] { run(); });
}

// A second call is harmless, since the thread is no longer joinable. The notify is meant for
// swapOggChain(), whose wait also tests m_stop; the bus loop sees the flag at its next poll.
void StreamFeeder::stop()
{
    m_stop = true;
    m_swapCond.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void StreamFeeder::log(const std::string &text) const
{
    logLine("[feeder " + m_mount.mount + "] " + text);
}

// The index may grow without limit and wraps around: with three titles, index 4 gives the second
// one.
std::string StreamFeeder::title(std::size_t index) const
{
    return m_mount.titles[index % m_mount.titles.size()];
}

void StreamFeeder::run()
{
    // Repeated short runs pause for 500, 1000, 2000, 4000 and then 5000 ms.
    auto backoff = std::chrono::milliseconds(500);
    std::string lastError;
    while (!m_stop && !m_shutdown.isSet()) {
        std::string error;
        const auto startedAt = Clock::now();
        if (build(error) && gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
            // An Ogg pipeline starts with its first title in the first chain already.
            auto nextTitleAt = startedAt;
            // MP3 leaves nextTitleAt at the start time, so its first title is tried at once and
            // then every 500 ms until Icecast accepts it.
            if (m_mount.ogg) {
                log("now playing: " + title(m_nextTitle++));
                nextTitleAt += m_interval;
            }
            GstBus *bus = gst_element_get_bus(m_pipeline);
            while (!m_stop && !m_shutdown.isSet()) {
                // The 100 ms timeout limits how long a stop request goes unnoticed here and sets
                // how finely the title timer is checked.
                GstMessage *message = gst_bus_timed_pop_filtered(bus, 100 * GST_MSECOND,
                                                                 GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
                if (message) {
                    error = "stream ended";
                    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                        GError *gerror = nullptr;
                        gst_message_parse_error(message, &gerror, nullptr);
                        if (gerror)
                            error = gerror->message;
                        g_clear_error(&gerror);
                    }
                    gst_message_unref(message);
                    break;
                }
                if (Clock::now() < nextTitleAt)
                    continue;
                // The index moves on only after success, so a failed announcement is tried again
                // with the same title.
                if (announce(title(m_nextTitle))) {
                    log("now playing: " + title(m_nextTitle++));
                    nextTitleAt = Clock::now() + m_interval;
                } else if (m_mount.ogg) {
                    error = "could not start a new Ogg chain";
                    break;
                } else {
                    // Not connected to Icecast yet.
                    nextTitleAt = Clock::now() + std::chrono::milliseconds(500);
                }
            }
            gst_object_unref(bus);
        }
        // Runs before the stop checks, so that a half-built or finished pipeline is released on
        // every way out of the loop.
        teardown();
        if (m_stop || m_shutdown.isSet())
            break;
        // An attempt that lasted over ten seconds counts as a working connection, and the next
        // pause is short again.
        if (Clock::now() - startedAt > std::chrono::seconds(10))
            backoff = std::chrono::milliseconds(500);
        // A cause that repeats on every retry, such as Icecast being down, is logged once until it
        // changes.
        if (error != lastError)
            log("restarting after: " + error);
        lastError = error;
        if (m_shutdown.waitFor(backoff))
            break;
        backoff = std::min(backoff * 2, std::chrono::milliseconds(5000));
    }
}

bool StreamFeeder::build(std::string &error)
{
    m_pipeline = gst_pipeline_new(nullptr);
    m_source = make("appsrc");
    GstElement *clocksync = make("clocksync");
    m_convert = make("audioconvert");
    m_sink = make("shout2send");
    if (!m_pipeline || !m_source || !clocksync || !m_convert || !m_sink) {
        error = "missing GStreamer elements (appsrc, clocksync, audioconvert, shout2send)";
        // These elements are in no bin yet, so each one that was created is released by hand. The
        // pipeline is left to teardown().
        for (GstElement *e : {m_source, clocksync, m_convert, m_sink})
            if (e)
                gst_object_unref(e);
        return false;
    }
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                        ToneSynth::kRate, "channels", G_TYPE_INT, ToneSynth::kChannels, "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
    // Time format matches the timestamps pushAudio() sets. The 65536-byte queue limit equals 16
    // buffers, about 0.37 s. The property is read as 64 bits from the variable arguments, hence
    // the guint64 cast.
    g_object_set(m_source, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, "max-bytes", guint64(65536), nullptr);
    gst_caps_unref(caps);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc *, guint, gpointer self) { static_cast<StreamFeeder *>(self)->pushAudio(); };
    gst_app_src_set_callbacks(GST_APP_SRC(m_source), &callbacks, this, nullptr);
    // Timestamps start from zero in each pipeline, although the synth carries on where it was.
    m_pipelineFrames = 0;

    // clocksync already paces the audio upstream, so the sink does not wait on the clock itself,
    // and titles are sent by announce() alone.
    g_object_set(m_sink, "ip", "127.0.0.1", "port", m_icecast.port, "password", m_icecast.sourcePassword.c_str(), "mount",
                 m_mount.mount.c_str(), "streamname", m_mount.name.c_str(), "description", m_mount.description.c_str(),
                 "genre", m_mount.genre.c_str(), "public", FALSE, "send-title-info", FALSE, "sync", FALSE, "async", FALSE,
                 nullptr);
    // The bin now owns the elements, so later failures just return false and teardown() frees
    // them.
    gst_bin_add_many(GST_BIN(m_pipeline), m_source, clocksync, m_convert, m_sink, nullptr);
    if (!gst_element_link_many(m_source, clocksync, m_convert, nullptr)) {
        error = "cannot link the audio source";
        return false;
    }
    // The title is used without advancing the index; run() does that once the pipeline has
    // started, so a failed start keeps its title.
    if (m_mount.ogg) {
        if (addOggChain(title(m_nextTitle)))
            return true;
        error = "cannot build the Ogg encoder";
        return false;
    }

    m_encoder = make("lamemp3enc");
    if (!m_encoder) {
        error = "missing lamemp3enc";
        return false;
    }
    gst_util_set_object_arg(G_OBJECT(m_encoder), "target", "bitrate");
    g_object_set(m_encoder, "bitrate", m_mount.bitrateKbps, "cbr", TRUE, nullptr);
    gst_bin_add(GST_BIN(m_pipeline), m_encoder);
    if (!gst_element_link_many(m_convert, m_encoder, m_sink, nullptr)) {
        error = "cannot link the MP3 encoder";
        return false;
    }
    return true;
}

// Serves both the first build and every swap. It expects the converter's source pad and the sink's
// input to be unlinked.
bool StreamFeeder::addOggChain(const std::string &title)
{
    m_encoder = make("vorbisenc");
    m_mux = make("oggmux");
    if (!m_encoder || !m_mux)
        return false;
    // vorbisenc counts in bits per second where lamemp3enc counts in kilobits, so 128 becomes
    // 128000.
    g_object_set(m_encoder, "bitrate", m_mount.bitrateKbps * 1000, nullptr);
    // "Artist - Title" back into the two Vorbis comments Icecast joins again.
    const std::size_t dash = title.find(" - ");
    GstTagList *tags = gst_tag_list_new_empty();
    // The first separator splits: "Nova - Tide" has dash at 4, giving artist "Nova" and title
    // "Tide" from position 7. Without a separator the whole text is the title.
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_TITLE,
                     (dash == std::string::npos ? title : title.substr(dash + 3)).c_str(), nullptr);
    if (dash != std::string::npos)
        gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_ARTIST, title.substr(0, dash).c_str(), nullptr);
    // The encoder writes its comment header when the stream begins, so the tags must be set before
    // any audio reaches it.
    gst_tag_setter_merge_tags(GST_TAG_SETTER(m_encoder), tags, GST_TAG_MERGE_REPLACE_ALL);
    gst_tag_list_unref(tags);
    gst_bin_add_many(GST_BIN(m_pipeline), m_encoder, m_mux, nullptr);
    if (!gst_element_link_many(m_convert, m_encoder, m_mux, m_sink, nullptr))
        return false;
    // Elements added to a playing pipeline do not follow its state by themselves, and without this
    // a swapped-in chain would refuse data.
    gst_element_sync_state_with_parent(m_encoder);
    gst_element_sync_state_with_parent(m_mux);
    return true;
}

void StreamFeeder::teardown()
{
    if (!m_pipeline)
        return;
    // Going to NULL stops the streaming threads, so pushAudio() and the probes are no longer
    // running when the pointers are cleared below.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = m_source = m_convert = m_encoder = m_mux = m_sink = nullptr;
    std::lock_guard<std::mutex> lock(m_swapMutex);
    m_swap = Swap::Idle;
}

void StreamFeeder::pushAudio()
{
    // On the source's streaming thread.
    const gsize bytes = gsize(kFramesPerBuffer) * ToneSynth::kChannels * sizeof(std::int16_t);
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(buffer);
        return;
    }
    m_synth->render(reinterpret_cast<std::int16_t *>(map.data), kFramesPerBuffer);
    gst_buffer_unmap(buffer, &map);
    // Computed from the total frame count rather than by adding up durations, whose rounding would
    // build up over time.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(m_pipelineFrames, GST_SECOND, ToneSynth::kRate);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(kFramesPerBuffer, GST_SECOND, ToneSynth::kRate);
    m_pipelineFrames += kFramesPerBuffer;
    // The push takes ownership of the buffer, so it is not released here.
    gst_app_src_push_buffer(GST_APP_SRC(m_source), buffer);
}

bool StreamFeeder::announce(const std::string &title)
{
    return m_mount.ogg ? swapOggChain(title) : updateIcecastMetadata(title);
}

bool StreamFeeder::updateIcecastMetadata(const std::string &title)
{
    httplib::Client client("127.0.0.1", m_icecast.port);
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    client.set_basic_auth(m_icecast.adminUser, m_icecast.adminPassword);
    const auto result = client.Get("/admin/metadata?mount=" + urlEncode(m_mount.mount) + "&mode=updinfo&song="
                                   + urlEncode(title) + "&charset=UTF-8");
    // Status 200 alone is not enough; the reply body must also confirm the update.
    return result && result->status == 200 && result->body.find("<return>1</return>") != std::string::npos;
}

// Block the audio before the encoder, drain the old chain with an EOS that never reaches the
// sink, put a fresh encoder and muxer in its place, and let the audio flow again: Icecast sees a
// new logical stream whose headers carry the new title.
bool StreamFeeder::swapOggChain(const std::string &title)
{
    GstPad *blockPad = gst_element_get_static_pad(m_convert, "src");
    {
        // The previous swap left Drained behind. Unless this is reset before the probe is added,
        // onBlocked() would return without sending the EOS.
        std::lock_guard<std::mutex> lock(m_swapMutex);
        m_swap = Swap::Idle;
    }
    const gulong probe = gst_pad_add_probe(blockPad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, onBlocked, this, nullptr);
    bool drained = false;
    {
        std::unique_lock<std::mutex> lock(m_swapMutex);
        // The wait also ends on m_stop or after three seconds, so the state is tested again to
        // tell a real drain from those.
        drained = m_swapCond.wait_for(lock, std::chrono::seconds(3), [this] { return m_swap == Swap::Drained || m_stop; })
            && m_swap == Swap::Drained;
    }
    if (!drained) {
        gst_pad_remove_probe(blockPad, probe);
        gst_object_unref(blockPad);
        return false;
    }
    GstElement *oldEncoder = m_encoder;
    GstElement *oldMux = m_mux;
    // The converter's pad is still blocked, so no audio arrives while the old elements shut down.
    // Removing them from the bin also unlinks them and drops its references.
    gst_element_set_state(oldEncoder, GST_STATE_NULL);
    gst_element_set_state(oldMux, GST_STATE_NULL);
    gst_bin_remove_many(GST_BIN(m_pipeline), oldEncoder, oldMux, nullptr);
    const bool ok = addOggChain(title);
    // Unblock only after the new chain is linked, or the held buffer would meet an unlinked pad
    // and stop the source with an error.
    gst_pad_remove_probe(blockPad, probe);
    gst_object_unref(blockPad);
    return ok;
}

GstPadProbeReturn StreamFeeder::onBlocked(GstPad *, GstPadProbeInfo *, gpointer data)
{
    auto *self = static_cast<StreamFeeder *>(data);
    {
        std::lock_guard<std::mutex> lock(self->m_swapMutex);
        // A blocking probe can be called more than once, and only the first call may send the EOS.
        if (self->m_swap != Swap::Idle)
            return GST_PAD_PROBE_OK;
        self->m_swap = Swap::Blocked;
    }
    // The muxer probe must be in place before the EOS is sent. The lock is already released
    // because onChainEvent() takes it and can run inside gst_pad_send_event() on this same thread.
    GstPad *muxSource = gst_element_get_static_pad(self->m_mux, "src");
    gst_pad_add_probe(muxSource, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onChainEvent, self, nullptr);
    gst_object_unref(muxSource);
    GstPad *encoderSink = gst_element_get_static_pad(self->m_encoder, "sink");
    gst_pad_send_event(encoderSink, gst_event_new_eos());
    gst_object_unref(encoderSink);
    return GST_PAD_PROBE_OK; // stay blocked until the new chain is in place
}

GstPadProbeReturn StreamFeeder::onChainEvent(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
        return GST_PAD_PROBE_PASS;
    auto *self = static_cast<StreamFeeder *>(data);
    {
        std::lock_guard<std::mutex> lock(self->m_swapMutex);
        self->m_swap = Swap::Drained;
    }
    self->m_swapCond.notify_all();
    // If the EOS reached the sink, the bus would report the end of the stream and run() would
    // restart the whole pipeline.
    return GST_PAD_PROBE_DROP;
}

} // namespace wavelorn::devservice
