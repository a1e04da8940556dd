#pragma once

#include "api/http_types.h"
#include "core/deferred.h"
#include "core/scheduler.h"

#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;

namespace wavelorn {

// A response whose body is read as it arrives (streams, large downloads). Abort it rather than
// destroying it while one of its waits is pending.
class HttpStream : public QObject
{
    Q_OBJECT
public:
    HttpStream(QNetworkReply *reply, Scheduler &scheduler, const HttpRequest &request);
    ~HttpStream() override;

    // Waits for status and headers. Raises NetworkError when the host cannot be reached and
    // TimeoutError when the request's time limit passes first.
    QCoro::Task<> waitForHeaders();
    // The next piece of the body; empty once the body has ended. Raises when the connection
    // breaks before the end.
    QCoro::Task<QByteArray> read();
    QCoro::Task<QByteArray> readAll();
    void abort();

    int status() const { return m_status; }
    const HttpHeaders &headers() const { return m_headers; }
    QUrl url() const;
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void headersReceived();
    void readyRead();
    void finished();

private:
    void onMetaData();
    void onFinished();
    void onUploadProgress(qint64 sent, qint64 total);
    void armLimit();
    void wakeReaders();
    void raiseIfFailed() const;

    QPointer<QNetworkReply> m_reply;
    Scheduler &m_scheduler;
    std::optional<Duration> m_limitDuration;
    std::function<void(qint64)> m_onUploadProgress;
    Timer m_limit;
    HttpRequest::TimeLimitScope m_scope;
    Deferred<void> m_headersReady;
    Deferred<void> m_dataReady;
    HttpHeaders m_headers;
    int m_status = 0;
    bool m_finished = false;
    bool m_timedOut = false;
    bool m_aborted = false;
    QString m_host;
};

// Sends requests. AuthClient wraps one to add the session; tests use the real client against a
// scripted peer on 127.0.0.1.
class HttpClient
{
public:
    virtual ~HttpClient() = default;
    // Sends and reads the whole body.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request);
    // Sends and hands back the response as it streams in.
    virtual std::unique_ptr<HttpStream> open(const HttpRequest &request) = 0;
    virtual void close() {}
};

// The default client on QNetworkAccessManager; time limits run on the given scheduler.
class QtHttpClient final : public HttpClient
{
public:
    explicit QtHttpClient(Scheduler &scheduler);
    ~QtHttpClient() override;

    std::unique_ptr<HttpStream> open(const HttpRequest &request) override;
    void close() override;

private:
    Scheduler &m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    // Aborted when the client goes, so that every waiter gets an answer.
    QList<QPointer<HttpStream>> m_streams;
};

} // namespace wavelorn
