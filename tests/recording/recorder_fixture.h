/*
 * Drives a recorder service end to end over real sockets, while its timing comes from a scheduler
 * that moves only through advance(). A test calls serve() to script the answer, then begin(), and
 * from there pushes body bytes through the writer that the request handler stored. The service
 * reports through callbacks into one events record, which the wait methods poll while the event
 * loop runs. So serve() has to come before begin(), and send() or end() only after the request has
 * arrived.
 */
#pragma once

// One stream capture against a scripted station on 127.0.0.1, in virtual time: the test writes the
// body piece by piece and waits for what the recorder reports.

#include "api/http_client.h"
#include "async_test.h"
#include "core/virtual_time.h"
#include "recording/stream_recorder_service.h"
#include "scripted_http_peer.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace wavelorn::testing {

struct CaptureEvents
{
    qint64 bytes = 0;
    QStringList opened;
    QList<Recording> recordings;
    QList<std::pair<QString, bool>> ended;
};

class CaptureFixture
{
public:
    QTemporaryDir dir;
    VirtualScheduler scheduler;
    ScriptedHttpPeer peer;
    // Null until a request reaches the handler, and null again once the peer destroys the writer,
    // so a finished connection leaves no dangling pointer.
    QPointer<ResponseWriter> writer;
    CaptureEvents events;
    std::unique_ptr<StreamRecorderService> service;

    explicit CaptureFixture(const QString &codec = QStringLiteral("MP3"),
                            std::optional<QString> outputDir = std::nullopt)
    {
        peer.start();
        StreamRecorderService::Settings settings{128, codec, QStringLiteral("Test FM"), QStringLiteral("uuid-1"),
                                                 outputDir.value_or(dir.path())};
        // The callbacks capture this and write into events, so the service must not outlive the
        // fixture.
        StreamRecorderService::Callbacks callbacks;
        callbacks.onBytes = [this](qint64 total) { events.bytes = total; };
        callbacks.onFileOpened = [this](const QString &, const QString &title) { events.opened << title; };
        callbacks.onRecording = [this](const Recording &r) { events.recordings << r; };
        callbacks.onEnded = [this](const QString &reason, bool failure) { events.ended.append({reason, failure}); };
        service = std::make_unique<StreamRecorderService>(
            std::move(settings), scheduler, std::make_unique<QtHttpClient>(scheduler), std::move(callbacks));
    }
    ~CaptureFixture()
    {
        // The recorder goes first, while the scheduler it refers to and the peer it is connected
        // to still exist.
        service.reset();
        peer.stop();
    }

    // An endless answer with these headers; the test writes the body.
    void serve(const QByteArray &contentType, std::optional<QByteArray> metaint, HttpHeaders extra = {})
    {
        // Captured by value because the handler runs when the request arrives, long after the
        // arguments of serve() are gone.
        peer.route("GET", QStringLiteral("/live"), ScriptedHttpPeer::Reply::streamed([=, this](ResponseWriter *w) {
                       HttpHeaders headers{{"Content-Type", contentType}};
                       if (metaint)
                           headers.set("icy-metaint", *metaint);
                       headers.merge(extra);
                       w->writeHead(200, headers);
                       writer = w;
                   }));
    }
    // Starts the capture and waits until start() returns.
    bool begin()
    {
        auto outcome = start(service->start(peer.url(QStringLiteral("/live"))));
        return QTest::qWaitFor([&] { return outcome->done; });
    }
    void send(const QByteArray &bytes) { writer->write(bytes); }
    void advance(std::chrono::milliseconds by) { scheduler.advance(by); }
    bool waitOpened(const QString &title)
    {
        return QTest::qWaitFor([&] { return events.opened.contains(title); });
    }
    bool waitBytes(qint64 total)
    {
        // Compares for equality with the running total, so a total that has already gone past the
        // wanted value fails by timeout.
        return QTest::qWaitFor([&] { return events.bytes == total; });
    }
    // The station ends its stream; waits for the capture to notice.
    bool end()
    {
        writer->close();
        return QTest::qWaitFor([&] { return !events.ended.isEmpty(); });
    }
    bool connectionClosed()
    {
        // A writer that is already destroyed counts as closed, and so does one that was never set.
        return QTest::qWaitFor([&] { return writer.isNull() || !writer->isOpen(); });
    }

    QStringList titles() const
    {
        QStringList out;
        for (const Recording &r : events.recordings)
            out << r.trackTitle;
        return out;
    }
    static QByteArray contents(const Recording &recording)
    {
        // A recording without a path, or whose file cannot be opened, gives an empty array rather
        // than a failure.
        QFile file(recording.filePath.value_or(QString()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList filesOnDisk() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

} // namespace wavelorn::testing
