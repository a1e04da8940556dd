#pragma once

#include "core/generation.h"
#include "core/scheduler.h"
#include "recording/recording.h"
#include "recording/recording_files.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace wavelorn {

class HttpClient;
class HttpStream;
class StreamCapture;

// One capture of a live station into files, one per track, over a connection of its own (never
// the relay's or the authenticated client's). Finished files are staged with their sidecar and
// reported through onRecording.
//
// Callbacks run one at a time after the work that caused them, never from inside the
// demultiplexing, so any of them may stop or destroy the service.
class StreamRecorderService
{
public:
    struct Settings
    {
        int bitrate = 0; // kbit/s
        QString codec;
        QString stationName;
        QString stationuuid;
        QString outputDir;
    };
    struct Callbacks
    {
        std::function<void(qint64 totalBytes)> onBytes;
        std::function<void(const QString &path, const QString &title)> onFileOpened;
        std::function<void(const Recording &)> onRecording;
        // The capture ended by itself: the station stopped sending (failure false), or it could
        // not connect or not write (failure true). What was written is reported before.
        std::function<void(const QString &reason, bool failure)> onEnded;
    };

    StreamRecorderService(Settings settings, Scheduler &scheduler, std::unique_ptr<HttpClient> client,
                          Callbacks callbacks);
    // Ends the capture without reports; the open file is still closed and staged.
    ~StreamRecorderService();

    // Connects and returns once the stream is being received (or the connection failed, which
    // ends the capture through onEnded). Never raises. Once per service.
    QCoro::Task<> start(QUrl url);
    // Writes what is batched, closes and reports the open file and ends the connection; bytes
    // arriving later are ignored. Safe to call twice.
    void stop();

    bool isStopped() const { return m_stopped; }

    static QString stoppedSendingText();
    static QString unreachableText();
    static QString writeFailedText(const QString &reason);

    static constexpr Duration connectLimit = std::chrono::seconds(15);

private:
    // The files' reports, queued for delivery.
    RecordingFiles::Callbacks fileCallbacks();
    QCoro::Task<> receive(std::unique_ptr<HttpStream> stream, AliveFlag::Watch alive);
    // Flushes, closes the open file and drops the connection; the reports are queued.
    void finishCapture();
    void endBySelf(const QString &reason, bool failure);
    void postBytes();
    void post(std::function<void()> event);
    // False when a callback destroyed the service.
    bool deliver();

    Settings m_settings;
    Scheduler &m_scheduler;
    std::unique_ptr<HttpClient> m_client;
    Callbacks m_callbacks;
    std::unique_ptr<RecordingFiles> m_files;
    std::unique_ptr<StreamCapture> m_capture;
    HttpStream *m_stream = nullptr; // owned by the running receive
    std::deque<std::function<void()>> m_events;
    qint64 m_reportedBytes = 0;
    bool m_started = false;
    bool m_stopped = false;
    AliveFlag m_alive;
};

} // namespace wavelorn
