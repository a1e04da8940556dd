/*
 * Drives one playbin3 pipeline and keeps apart what was asked for and what has happened. play,
 * pause and stop set m_target and request a state from GStreamer, which may reach it later;
 * pollBus then reads the messages, updates m_state and m_prerolled, applies a waiting seek, pauses
 * to refill the buffer and calls the events. So init has to succeed before the other calls, and
 * pollBus has to be called regularly. The byte and time counters take another path: a pad probe
 * adds to them on the streaming thread, through atomics in a shared block.
 */
#include "player.h"

#include "log.h"

#include <QRegularExpression>

namespace wavelorn::devspeaker {

namespace {

// GstPlayFlags: audio, software volume; no video or subtitles.
constexpr guint playFlagsAudioOnly = 0x02 | 0x10;

} // namespace

// Fractions are dropped, negative times count as zero and hours are not padded: 3725.9 seconds
// gives "1:02:05".
QString formatTime(qint64 ns)
{
    const qint64 seconds = std::max<qint64>(0, ns) / GST_SECOND;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> parseTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-5][0-9]):([0-5][0-9])$"));
    const auto match = pattern.match(text);
    // In this pattern $ also matches just before a final newline, so that case is refused
    // separately.
    if (!match.hasMatch() || text.endsWith(QLatin1Char('\n')))
        return std::nullopt;
    // "0:01:30" gives 90 seconds, or 90000000000 ns. The largest input, 99:59:59, is far from
    // overflowing 64 bits.
    const qint64 seconds = match.captured(1).toLongLong() * 3600 + match.captured(2).toLongLong() * 60
        + match.captured(3).toLongLong();
    return seconds * GST_SECOND;
}

Player::Player() = default;

Player::~Player()
{
    // An element has to be in NULL before its last reference goes; that state change also ends its
    // streaming. The pointer is still null when init failed early or never ran.
    if (m_playbin) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        gst_object_unref(m_playbin);
    }
    if (m_bus)
        gst_object_unref(m_bus);
}

bool Player::init(const QString &sinkDescription, QString &error)
{
    GError *parseError = nullptr;
    // TRUE gives the bin ghost pads for its unlinked pads. That is the "sink" pad that playbin3
    // links to and that the probe below is put on, even when the description names several
    // elements.
    GstElement *sink = gst_parse_bin_from_description(sinkDescription.toUtf8().constData(), TRUE, &parseError);
    if (!sink) {
        error = QStringLiteral("the sink \"%1\" does not work: %2")
                    .arg(sinkDescription, QString::fromUtf8(parseError ? parseError->message : "unknown error"));
        g_clear_error(&parseError);
        return false;
    }
    // The parser can return a usable bin and still report a recoverable error, so the error is
    // freed on success too.
    g_clear_error(&parseError);
    m_playbin = gst_element_factory_make("playbin3", "devspeaker");
    if (!m_playbin) {
        // The sink has not been handed to a playbin yet, so it is released by hand.
        gst_object_unref(sink);
        error = QStringLiteral("GStreamer has no playbin3");
        return false;
    }
    // A new element carries a floating reference. Sinking it makes the reference this object's
    // own, matched by the unref in the destructor.
    gst_object_ref_sink(m_playbin);
    g_object_set(m_playbin, "flags", playFlagsAudioOnly, "audio-sink", sink, nullptr);
    if (GstPad *pad = gst_element_get_static_pad(sink, "sink")) {
        // The probe holds its own shared_ptr to the counters, freed when the probe is removed, so
        // they stay valid for a buffer in flight whatever happens to the Player.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Player::onBuffer, new std::shared_ptr<Shared>(m_shared),
                          [](gpointer data) { delete static_cast<std::shared_ptr<Shared> *>(data); });
        gst_object_unref(pad);
    }
    m_bus = gst_element_get_bus(m_playbin);
    return true;
}

// Runs on the streaming thread without the speaker's lock, so it touches only the atomics in
// Shared and no other member.
GstPadProbeReturn Player::onBuffer(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    Shared &shared = **static_cast<std::shared_ptr<Shared> *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    shared.bytes += qint64(gst_buffer_get_size(buffer));
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        shared.timeNs += qint64(GST_BUFFER_DURATION(buffer));
    shared.firstBuffer = true;
    // exchange() returns the old value, so only the first buffer after resetCounters() is logged.
    if (!shared.announced.exchange(true))
        logLine(QStringLiteral("audio flowing: first buffer at the sink (%1 bytes)").arg(gst_buffer_get_size(buffer)));
    return GST_PAD_PROBE_OK;
}

void Player::resetCounters()
{
    m_shared->bytes = 0;
    m_shared->timeNs = 0;
    m_shared->firstBuffer = false;
    m_shared->announced = false;
}

void Player::load(const QString &url)
{
    stop();
    // Going to NULL ends the old stream before the bus is emptied. A leftover end-of-stream or
    // error message would otherwise be taken by pollBus as coming from the new address.
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    while (GstMessage *stale = gst_bus_pop(m_bus))
        gst_message_unref(stale);
    // The messages that would have reported this state were just thrown away, so it is set by
    // hand.
    m_state = GST_STATE_NULL;
    m_url = url;
    m_live = false;
    m_title.clear();
    m_artist.clear();
    m_album.clear();
    if (!url.isEmpty())
        g_object_set(m_playbin, "uri", url.toUtf8().constData(), nullptr);
}

void Player::play()
{
    if (m_url.isEmpty())
        return;
    // Only a start from Stopped resets the counters; resuming from Paused goes on counting.
    if (m_target == Target::Stopped) {
        resetCounters();
        m_prerolled = false;
        m_buffering = false;
    }
    m_target = Target::Playing;
    // While the buffer is refilling only PAUSED is requested; pollBus moves on to PLAYING when it
    // is full.
    const GstStateChangeReturn result =
        gst_element_set_state(m_playbin, m_buffering && !m_live ? GST_STATE_PAUSED : GST_STATE_PLAYING);
    // GStreamer gives this answer for live sources, which produce no data while paused. Pausing
    // one to fill its buffer would not help, so pollBus ignores buffering messages once m_live is
    // set.
    if (result == GST_STATE_CHANGE_NO_PREROLL)
        m_live = true;
    if (result == GST_STATE_CHANGE_FAILURE) {
        m_target = Target::Stopped;
        gst_element_set_state(m_playbin, GST_STATE_READY);
        if (m_events.failed)
            m_events.failed(QStringLiteral("the pipeline would not start"));
    }
}

void Player::pause()
{
    if (m_url.isEmpty())
        return;
    if (m_target == Target::Stopped) {
        resetCounters();
        m_prerolled = false;
    }
    m_target = Target::Paused;
    gst_element_set_state(m_playbin, GST_STATE_PAUSED);
}

void Player::stop()
{
    m_target = Target::Stopped;
    m_buffering = false;
    m_prerolled = false;
    m_pendingSeekNs.reset();
    m_lastPositionNs = 0;
    if (m_playbin && m_state > GST_STATE_READY) {
        gst_element_set_state(m_playbin, GST_STATE_READY);
        m_state = GST_STATE_READY;
    }
}

void Player::seek(qint64 positionNs)
{
    m_lastPositionNs = positionNs;
    m_pendingSeekNs = positionNs;
    // Before preroll the pipeline cannot seek, so the position waits for ASYNC_DONE in pollBus.
    // play() does not clear it, so a seek made while stopped takes effect at the next start.
    if (m_prerolled && m_state >= GST_STATE_PAUSED)
        applyPendingSeek();
}

void Player::applyPendingSeek()
{
    if (!m_pendingSeekNs)
        return;
    const qint64 target = *m_pendingSeekNs;
    // Cleared before the attempt, so a refused seek is logged once and not tried again.
    m_pendingSeekNs.reset();
    if (!gst_element_seek_simple(m_playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 target))
        logLine(QStringLiteral("seek to %1 refused by the stream").arg(formatTime(target)));
}

bool Player::isFlowing() const
{
    return m_target == Target::Playing && m_state == GST_STATE_PLAYING && !m_buffering;
}

// A waiting seek is reported as if it were already done, so that a client asking right after it
// does not see the old time. When the pipeline cannot answer, the last known position is repeated.
qint64 Player::positionNs() const
{
    if (m_target == Target::Stopped)
        return 0;
    if (m_pendingSeekNs)
        return *m_pendingSeekNs;
    gint64 position = -1;
    if (m_prerolled && gst_element_query_position(m_playbin, GST_FORMAT_TIME, &position) && position >= 0)
        m_lastPositionNs = position;
    return m_lastPositionNs;
}

qint64 Player::durationNs() const
{
    gint64 duration = -1;
    if (m_url.isEmpty() || m_state < GST_STATE_PAUSED
        || !gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &duration) || duration <= 0)
        return -1;
    return duration;
}

void Player::setVolume(int percent)
{
    // Maps 0-100 linearly onto playbin's factor, where 1.0 leaves the sound unchanged: 20 becomes
    // 0.2.
    g_object_set(m_playbin, "volume", std::clamp(percent, 0, 100) / 100.0, nullptr);
}

void Player::setMute(bool mute)
{
    g_object_set(m_playbin, "mute", gboolean(mute), nullptr);
}

void Player::handleTags(GstTagList *tags)
{
    // Returns true only when the tag is present and differs from the stored text. Streams may
    // repeat their tags, and this keeps titleChanged to real changes. A missing tag leaves the old
    // value.
    auto read = [tags](const char *tag, QString &into) {
        gchar *value = nullptr;
        if (!gst_tag_list_get_string(tags, tag, &value))
            return false;
        const QString text = QString::fromUtf8(value).trimmed();
        g_free(value);
        if (text == into)
            return false;
        into = text;
        return true;
    };
    const bool newTitle = read(GST_TAG_TITLE, m_title);
    read(GST_TAG_ARTIST, m_artist);
    read(GST_TAG_ALBUM, m_album);
    if (newTitle && m_events.titleChanged)
        m_events.titleChanged(m_title);
}

void Player::pollBus()
{
    if (!m_bus)
        return;
    while (GstMessage *message = gst_bus_pop(m_bus)) {
        // Elements inside the playbin post state messages too; only the playbin's own describe the
        // whole pipeline.
        const bool fromPlaybin = GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            GError *error = nullptr;
            gchar *debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            const QString text = QString::fromUtf8(error ? error->message : "unknown error");
            g_clear_error(&error);
            g_free(debug);
            // Stops before the event is called, so the callback already sees the target Stopped.
            stop();
            if (m_events.failed)
                m_events.failed(text);
            break;
        }
        case GST_MESSAGE_EOS:
            stop();
            if (m_events.ended)
                m_events.ended();
            break;
        case GST_MESSAGE_STATE_CHANGED:
            if (fromPlaybin) {
                GstState newState = GST_STATE_NULL;
                gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
                m_state = newState;
            }
            break;
        case GST_MESSAGE_ASYNC_DONE:
            // Preroll is finished, so a waiting seek can be applied. A flushing seek posts this
            // message again, but nothing is waiting by then.
            if (fromPlaybin && m_target != Target::Stopped) {
                m_prerolled = true;
                applyPendingSeek();
            }
            break;
        case GST_MESSAGE_BUFFERING: {
            if (m_live || m_target == Target::Stopped)
                break;
            gint percent = 100;
            gst_message_parse_buffering(message, &percent);
            // At 40 percent a playing pipeline is paused while m_target stays Playing, so the
            // speaker reports TRANSITIONING; at 100 it plays on. When the client has paused, only
            // the flag changes.
            if (percent < 100 && !m_buffering) {
                m_buffering = true;
                if (m_target == Target::Playing)
                    gst_element_set_state(m_playbin, GST_STATE_PAUSED);
            } else if (percent >= 100 && m_buffering) {
                m_buffering = false;
                if (m_target == Target::Playing)
                    gst_element_set_state(m_playbin, GST_STATE_PLAYING);
            }
            break;
        }
        case GST_MESSAGE_CLOCK_LOST:
            if (m_target == Target::Playing) {
                // Going through PAUSED makes the pipeline choose a new clock.
                gst_element_set_state(m_playbin, GST_STATE_PAUSED);
                gst_element_set_state(m_playbin, GST_STATE_PLAYING);
            }
            break;
        case GST_MESSAGE_TAG: {
            GstTagList *tags = nullptr;
            gst_message_parse_tag(message, &tags);
            if (tags) {
                handleTags(tags);
                gst_tag_list_unref(tags);
            }
            break;
        }
        default:
            break;
        }
        gst_message_unref(message);
    }
}

} // namespace wavelorn::devspeaker
