/*
 * Makes audio test material with GStreamer, sends it at the pace of a radio server and observes
 * what passes through a player. The file writers compose a launch description from a tone source,
 * an optional title and an encoder, and runToEnd executes it while the caller blocks. Playlists
 * and ICY streams are put together in memory. SegmentWatch works across threads: its probe
 * collects on a streaming thread what the test reads under a mutex.
 */
#include "audio_fixtures.h"

#include "core/errors.h"
#include "scripted_http_peer.h"

#include <QFile>
#include <QTimer>

namespace wavelorn::testing {

QString runToEnd(const QString &description)
{
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        const QString text = QString::fromUtf8(error ? error->message : "cannot build pipeline");
        g_clear_error(&error);
        return text;
    }
    // The parser can hand back a pipeline and still set an error for something it could recover
    // from; that error is dropped here and the pipeline runs.
    g_clear_error(&error);
    QString result;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message) {
        result = QStringLiteral("pipeline did not finish");
    } else {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            gst_message_parse_error(message, &error, nullptr);
            result = QString::fromUtf8(error ? error->message : "error");
            g_clear_error(&error);
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // An element must be in the NULL state before its last reference goes. The change also closes
    // the output file, so callers can read it afterwards.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

namespace {

QString toneSource(double seconds, int samplesPerBuffer, const QString &wave = QStringLiteral("sine"))
{
    // Rounds to whole buffers, so the length is approximate: 2 s at 1024 samples is 86.13, hence
    // 86 buffers or 88064 samples, about 1.997 s.
    const int buffers = int(seconds * 44100 / samplesPerBuffer + 0.5);
    return QStringLiteral("audiotestsrc wave=%3 freq=440 num-buffers=%1 samplesperbuffer=%2 ! "
                          "audio/x-raw,rate=44100,channels=2 ! audioconvert")
        .arg(buffers)
        .arg(samplesPerBuffer)
        .arg(wave);
}

QString titleTag(const QString &title)
{
    return title.isEmpty() ? QString() : QStringLiteral(" ! taginject tags=\"title=\\\"%1\\\"\"").arg(title);
}

} // namespace

QString writeOggTone(const QString &path, double seconds, const QString &title)
{
    return runToEnd(toneSource(seconds, 1024) + titleTag(title)
                    + QStringLiteral(" ! vorbisenc ! oggmux ! filesink location=") + path);
}

QString writeOggNoise(const QString &path, double seconds, const QString &title)
{
    return runToEnd(toneSource(seconds, 1024, QStringLiteral("white-noise")) + titleTag(title)
                    + QStringLiteral(" ! vorbisenc quality=1.0 ! oggmux ! filesink location=") + path);
}

// An empty result stands for a failed encoding as well as for an unreadable scratch file.
QByteArray encodeMp3Tone(const QString &scratchPath, double seconds, int kbps)
{
    const QString error = runToEnd(toneSource(seconds, 1152)
                                   + QStringLiteral(" ! lamemp3enc target=bitrate cbr=true bitrate=%1 ! filesink location=%2")
                                         .arg(kbps)
                                         .arg(scratchPath));
    if (!error.isEmpty())
        return {};
    QFile file(scratchPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<HlsSegment> writeHlsSegments(const QString &dir, int count)
{
    const QString playlist = dir + QStringLiteral("/all.m3u8");
    // count is also the length of the tone in seconds, so the number of segments may differ a
    // little from it. With both limits at 0, neither playlist entries nor files are dropped.
    const QString error = runToEnd(
        toneSource(count, 1024)
        + QStringLiteral(" ! avenc_aac ! aacparse ! hls.audio hlssink2 name=hls target-duration=1 playlist-length=0 "
                         "max-files=0 location=")
        + dir + QStringLiteral("/seg%05d.ts playlist-location=") + playlist);
    QList<HlsSegment> segments;
    QFile file(playlist);
    if (!error.isEmpty() || !file.open(QIODevice::ReadOnly))
        return segments;
    double seconds = 0;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // The duration stands on a line before the file name and is kept until that name is read.
        // In "#EXTINF:1.0216," the comma is at index 14, so 6 characters are taken.
        if (line.startsWith("#EXTINF:"))
            seconds = line.mid(8, line.indexOf(',') - 8).toDouble();
        else if (!line.isEmpty() && !line.startsWith('#'))
            segments.append({QString::fromUtf8(line), seconds});
    }
    return segments;
}

QByteArray livePlaylist(const QList<HlsSegment> &segments, int first, int length)
{
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:"
                      + QByteArray::number(first) + "\n";
    // Segment i has sequence number i in every window, so a player can match it across reloads.
    // The end is cut to the list: 5 segments, first 3 and length 4 give segments 3 and 4.
    for (int i = first; i < std::min<int>(first + length, segments.size()); ++i)
        text += "#EXTINF:" + QByteArray::number(segments[i].seconds, 'f', 3) + ",\n" + segments[i].name.toUtf8() + "\n";
    return text;
}

QByteArray icyInterleave(const QByteArray &audio, int metaint, const std::function<QString(int)> &titleAt)
{
    QByteArray out;
    int block = 0;
    for (qsizetype offset = 0; offset < audio.size(); offset += metaint) {
        out += audio.mid(offset, metaint);
        // A last piece shorter than metaint gets no block: 10 bytes at metaint 4 become 4, 4 and 2
        // bytes with two blocks.
        if (offset + metaint > audio.size())
            break;
        const QString title = titleAt(block++);
        if (title.isEmpty()) {
            out += char(0);
            continue;
        }
        QByteArray meta = "StreamTitle='" + title.toUtf8() + "';";
        // The length byte counts units of 16 bytes, rounded up, and zeros fill the rest. The title
        // "A - B" makes 20 bytes, so 2 units with 12 zeros.
        const int units = int((meta.size() + 15) / 16);
        meta.resize(units * 16, '\0');
        out += char(units);
        out += meta;
    }
    return out;
}

void sendPaced(ResponseWriter *writer, const QByteArray &body, int bytesPerSecond, int burst)
{
    writer->write(body.left(burst));
    auto *timer = new QTimer(writer);
    // The timer is a child of the writer and ends with it. Each tick sends a tenth of the rate,
    // 1600 bytes at 16000 per second; a body within the burst stops the timer at the first tick.
    QObject::connect(timer, &QTimer::timeout, writer, [writer, timer, body, bytesPerSecond, offset = qsizetype(burst)]() mutable {
        if (offset >= body.size()) {
            timer->stop();
            return;
        }
        const qsizetype chunk = bytesPerSecond / 10;
        writer->write(body.mid(offset, chunk));
        offset += chunk;
    });
    timer->start(100);
}

QString outcomeKind(const OutcomeBase &outcome)
{
    // Must come before the error check, or a task still running would read as "ok".
    if (!outcome.done)
        return QStringLiteral("pending");
    if (!outcome.error)
        return QStringLiteral("ok");
    try {
        std::rethrow_exception(outcome.error);
    } catch (const TimeoutError &) {
        return QStringLiteral("TimeoutError");
    } catch (const NetworkError &) {
        return QStringLiteral("NetworkError");
    } catch (const HttpError &e) {
        return QStringLiteral("HttpError %1").arg(e.status());
    } catch (const UnplayableError &) {
        return QStringLiteral("UnplayableError");
    } catch (const AppError &) {
        return QStringLiteral("AppError");
    } catch (...) {
        return QStringLiteral("other");
    }
}

SegmentWatch::SegmentWatch(GstPad *pad) : m_pad(GST_PAD(gst_object_ref(pad)))
{
    // The probe gets its own heap-allocated shared_ptr, freed by the destroy callback, so the
    // mutex and the list stay alive for a callback still running while the watch is destroyed.
    m_probe = gst_pad_add_probe(m_pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onEvent, new std::shared_ptr<Shared>(m_shared),
                                [](gpointer data) { delete static_cast<std::shared_ptr<Shared> *>(data); });
}

SegmentWatch::~SegmentWatch()
{
    gst_pad_remove_probe(m_pad, m_probe);
    gst_object_unref(m_pad);
}

QList<SegmentWatch::Rates> SegmentWatch::segments() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->segments;
}

GstPadProbeReturn SegmentWatch::onEvent(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment *segment = nullptr;
        // The parsed segment belongs to the event, so its two rates are copied. Returning OK at
        // the end lets the event travel on.
        gst_event_parse_segment(event, &segment);
        auto &shared = **static_cast<std::shared_ptr<Shared> *>(data);
        std::lock_guard lock(shared.mutex);
        shared.segments.append({segment->rate, segment->applied_rate});
    }
    return GST_PAD_PROBE_OK;
}

GstPad *audioSinkPad(GstElement *playbin)
{
    GstElement *sink = nullptr;
    g_object_get(playbin, "audio-sink", &sink, nullptr);
    if (!sink)
        return nullptr;
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    gst_object_unref(sink);
    return pad;
}

bool containsElement(GstElement *bin, const char *factory)
{
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    bool found = false;
    // Any result but OK ends the search, the normal end included. Resetting the value releases the
    // element before the next one is fetched.
    while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement *element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *f = gst_element_get_factory(element);
        found = f && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f)), factory) == 0;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

} // namespace wavelorn::testing
