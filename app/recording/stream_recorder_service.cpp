/*
 * Runs one recording over its own connection: start connects and checks the answer, then receive
 * reads chunks and feeds them to StreamCapture, which writes through RecordingFiles. Reports are
 * queued in m_events during that work and run by deliver afterwards. A callback may destroy the
 * service, so code that resumes after a wait or after deliver checks the alive flag before
 * touching a member. Every way to end passes through finishCapture, which sets m_stopped.
 */
#include "recording/stream_recorder_service.h"

#include "api/http_client.h"
#include "core/errors.h"
#include "playback/icy_parser.h"
#include "recording/recording_files.h"
#include "recording/recording_logging.h"
#include "recording/stream_capture.h"

#include <QCoreApplication>

namespace wavelorn {

namespace {

QString mimeTypeOf(const std::optional<QByteArray> &header)
{
    if (!header)
        return {};
    // Parameters are cut off and case is folded: "Audio/Ogg; codecs=opus" becomes "audio/ogg".
    return QString::fromLatin1(header->split(';').first().trimmed().toLower());
}

// Why the answer cannot be recorded, if it cannot; else the ICY interval it announces, if any.
std::exception_ptr refusal(const HttpStream &stream, std::optional<qint64> &metaint)
{
    const int status = stream.status();
    if (status < 200 || status > 299)
        return std::make_exception_ptr(HttpError(status, QStringLiteral("HTTP status %1").arg(status)));
    const std::optional<QByteArray> header = stream.headers().value("icy-metaint");
    // No header means plain audio, which can be recorded. A header that cannot be parsed is
    // refused below, since metadata could not be told from audio.
    if (!header)
        return {};
    metaint = parseIcyMetaint(*header);
    if (!metaint)
        return std::make_exception_ptr(
            FormatError(QStringLiteral("bad icy-metaint value \"%1\"").arg(QString::fromLatin1(*header))));
    return {};
}

} // namespace

StreamRecorderService::StreamRecorderService(Settings settings, Scheduler &scheduler,
                                             std::unique_ptr<HttpClient> client, Callbacks callbacks)
    : m_settings(std::move(settings)), m_scheduler(scheduler), m_client(std::move(client)),
      m_callbacks(std::move(callbacks))
{
}

StreamRecorderService::~StreamRecorderService()
{
    // The flag goes first, so that a coroutine woken by the abort returns without using the
    // service. The reports queued by finishCapture are then discarded.
    m_alive.kill();
    finishCapture();
    m_events.clear();
}

QString StreamRecorderService::stoppedSendingText()
{
    return QCoreApplication::translate("StreamRecorderService", "Recording ended: the station stopped sending");
}

QString StreamRecorderService::unreachableText()
{
    return QCoreApplication::translate("StreamRecorderService", "Could not record: the station could not be reached");
}

QString StreamRecorderService::writeFailedText(const QString &reason)
{
    return QCoreApplication::translate("StreamRecorderService", "Could not write the recording: %1").arg(reason);
}

// The address is taken by value: a reference could dangle once the coroutine is suspended.
QCoro::Task<> StreamRecorderService::start(QUrl url)
{
    if (m_started || m_stopped)
        co_return;
    m_started = true;
    const AliveFlag::Watch alive = m_alive.watch();

    HttpRequest request;
    request.url = url;
    request.headers.set("Icy-MetaData", "1");
    request.timeLimit = connectLimit;
    // The limit ends with the headers, because the body of a live stream goes on for as long as
    // the recording does.
    request.timeLimitScope = HttpRequest::TimeLimitScope::UntilHeaders;
    std::unique_ptr<HttpStream> stream = m_client->open(request);
    // The coroutine owns the stream; this pointer lets finishCapture abort it from outside.
    m_stream = stream.get();

    std::exception_ptr failure;
    try {
        co_await stream->waitForHeaders();
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag is tested before m_stopped, which is itself a member of the service that may be
    // gone.
    if (!AliveFlag::alive(alive) || m_stopped)
        co_return;

    std::optional<qint64> metaint;
    if (!failure)
        failure = refusal(*stream, metaint);
    if (failure) {
        qCInfo(lcRecording).noquote() << "StreamRecorder: connect error:" << errorText(failure);
        // Cleared before the stream is destroyed, or finishCapture would abort a dangling pointer.
        m_stream = nullptr;
        stream.reset();
        endBySelf(unreachableText(), true);
        co_return;
    }

    const QString contentType = mimeTypeOf(stream->headers().value("content-type"));
    if (!metaint)
        qCInfo(lcRecording).noquote() << "StreamRecorder: no ICY metadata, recording single file";
    RecordingFiles::Settings files;
    files.outputDir = m_settings.outputDir;
    files.stationName = m_settings.stationName;
    files.stationuuid = m_settings.stationuuid;
    files.codec = m_settings.codec;
    files.streamContentType = contentType;
    files.bitrate = m_settings.bitrate;
    // Created before the capture, which keeps a reference to it as its sink.
    m_files = std::make_unique<RecordingFiles>(std::move(files), m_scheduler.clock(), fileCallbacks());
    m_capture = std::make_unique<StreamCapture>(*m_files, metaint, contentType.contains(QLatin1String("ogg")));
    // Not awaited: start is done once receiving has begun, and the stream now belongs to receive.
    receive(std::move(stream), alive);
}

RecordingFiles::Callbacks StreamRecorderService::fileCallbacks()
{
    RecordingFiles::Callbacks callbacks;
    callbacks.fileOpened = [this](const QString &path, const QString &title) {
        // Path and title are captured by value, because the event runs after the references have
        // ended.
        post([this, path, title]() {
            // The callback is copied before the call, since it may destroy the service and
            // m_callbacks with it.
            if (auto fn = m_callbacks.onFileOpened)
                fn(path, title);
        });
    };
    callbacks.finished = [this](const Recording &recording) {
        post([this, recording]() {
            if (auto fn = m_callbacks.onRecording)
                fn(recording);
        });
    };
    return callbacks;
}

QCoro::Task<> StreamRecorderService::receive(std::unique_ptr<HttpStream> stream, AliveFlag::Watch alive)
{
    while (true) {
        QByteArray chunk;
        std::exception_ptr failure;
        try {
            chunk = co_await stream->read();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!AliveFlag::alive(alive) || m_stopped)
            co_return;
        // An empty chunk means the stream has ended; it is reported like a broken connection, not
        // as a failure.
        if (failure || chunk.isEmpty()) {
            if (failure)
                qCInfo(lcRecording).noquote() << "StreamRecorder: stream error:" << errorText(failure);
            m_stream = nullptr;
            stream.reset();
            endBySelf(stoppedSendingText(), false);
            co_return;
        }
        const bool written = m_capture->feed(chunk);
        // Posted even when the write failed, so the bytes that did reach a file are reported
        // before the end.
        postBytes();
        if (!written) {
            endBySelf(writeFailedText(m_files->errorText()), true);
            co_return;
        }
        // False means that a callback destroyed the service, so the loop must not go on to
        // m_capture.
        if (!deliver())
            co_return;
    }
}

void StreamRecorderService::stop()
{
    if (m_stopped)
        return;
    finishCapture();
    deliver();
}

void StreamRecorderService::finishCapture()
{
    // Set first, so that a receive woken by the abort below sees it and returns. The capture is
    // finished before the file is closed, because its batch still belongs in that file.
    m_stopped = true;
    if (m_capture) {
        m_capture->finish();
        postBytes();
    }
    if (m_files)
        m_files->closeCurrent();
    // The running receive may wake up inside abort() and end, taking the stream with it.
    if (HttpStream *stream = std::exchange(m_stream, nullptr))
        stream->abort();
}

void StreamRecorderService::endBySelf(const QString &reason, bool failure)
{
    // After a stop() there is no onEnded: that report is for a capture that ended by itself.
    if (m_stopped)
        return;
    finishCapture();
    // Queued last, behind the byte count and the finished file that finishCapture posted.
    post([this, reason, failure]() {
        if (auto fn = m_callbacks.onEnded)
            fn(reason, failure);
    });
    deliver();
}

void StreamRecorderService::postBytes()
{
    const qint64 total = m_capture->totalBytes();
    // The total is cumulative, and a chunk that only filled the batch leaves it unchanged, so no
    // report is due.
    if (total == m_reportedBytes)
        return;
    m_reportedBytes = total;
    post([this, total]() {
        if (auto fn = m_callbacks.onBytes)
            fn(total);
    });
}

void StreamRecorderService::post(std::function<void()> event)
{
    m_events.push_back(std::move(event));
}

bool StreamRecorderService::deliver()
{
    const AliveFlag::Watch alive = m_alive.watch();
    // The flag is tested first because m_events dies with the service. Each event is moved out and
    // removed before it runs, so a callback that calls stop() can enter this loop again without
    // running it twice.
    while (AliveFlag::alive(alive) && !m_events.empty()) {
        std::function<void()> event = std::move(m_events.front());
        m_events.pop_front();
        event();
    }
    return AliveFlag::alive(alive);
}

} // namespace wavelorn
