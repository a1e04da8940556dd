#pragma once

#include "async_test.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <gst/gst.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace wavelorn::testing {

// Runs a gst-launch description until its end; returns the error text, empty on success.
QString runToEnd(const QString &description);

// A 440 Hz tone of the given length, Vorbis in Ogg, with a title comment when one is given.
QString writeOggTone(const QString &path, double seconds, const QString &title = {});
// The same with white noise at the encoder's top quality: many bytes a second, so that a
// stream of a few seconds already fills the player's buffering.
QString writeOggNoise(const QString &path, double seconds, const QString &title);
// A 440 Hz tone as bare MP3 frames (constant bit rate), encoded through a scratch file.
QByteArray encodeMp3Tone(const QString &scratchPath, double seconds, int kbps = 128);

struct HlsSegment
{
    QString name;
    double seconds = 0;
};
// Segments of about one second each (AAC in MPEG-TS), cut by hlssink2.
QList<HlsSegment> writeHlsSegments(const QString &dir, int count);
// A live playlist (no end marker) of segments [first, first + length).
QByteArray livePlaylist(const QList<HlsSegment> &segments, int first, int length);

// Audio with an ICY metadata block after every metaint bytes; titleAt(n) is the title of the
// n-th block, an empty text for an empty block.
QByteArray icyInterleave(const QByteArray &audio, int metaint, const std::function<QString(int)> &titleAt);

class ResponseWriter;
// Sends body the way a radio server does: a burst at once, then the rest in real time at
// bytesPerSecond; the connection stays open afterwards.
void sendPaced(ResponseWriter *writer, const QByteArray &body, int bytesPerSecond, int burst = 64 * 1024);

// The outcome of a task that the test does not co_await.
inline std::shared_ptr<Outcome<void>> track(QCoro::Task<> task)
{
    return start(std::move(task));
}
// "ok", "TimeoutError", "NetworkError", "HttpError 404", "UnplayableError" or "AppError".
QString outcomeKind(const OutcomeBase &outcome);

// Records the segments (rate and applied rate) that pass a pad, from the streaming threads.
class SegmentWatch
{
public:
    struct Rates
    {
        double rate = 1.0;
        double appliedRate = 1.0;
    };
    explicit SegmentWatch(GstPad *pad);
    ~SegmentWatch();
    SegmentWatch(const SegmentWatch &) = delete;
    SegmentWatch &operator=(const SegmentWatch &) = delete;

    QList<Rates> segments() const;

private:
    struct Shared
    {
        mutable std::mutex mutex;
        QList<Rates> segments;
    };
    static GstPadProbeReturn onEvent(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    GstPad *m_pad;
    gulong m_probe;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// The sink pad of a playbin's audio sink (a reference), or null.
GstPad *audioSinkPad(GstElement *playbin);
// Whether an element made by that factory is anywhere inside the bin.
bool containsElement(GstElement *bin, const char *factory);

} // namespace wavelorn::testing
