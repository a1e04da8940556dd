#include "api/http_client.h"

#include "core/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

namespace wavelorn {

namespace {

// Qt reports a 404 as ContentNotFoundError, 203, which therefore also counts as an answer and not
// as a failure.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // 1..99: connection level; 401..499 are HTTP statuses that still carry a response.
    return error != QNetworkReply::NoError && int(error) < 100;
}

} // namespace

HttpStream::HttpStream(QNetworkReply *reply, Scheduler &scheduler, const HttpRequest &request)
    : m_reply(reply), m_scheduler(scheduler), m_limitDuration(request.timeLimit),
      m_onUploadProgress(request.onUploadProgress), m_scope(request.timeLimitScope), m_host(request.url.host())
{
    // The manager stays the reply's parent: a reply must never outlive it (its deferred deletion
    // would reach a deleted manager). If the manager goes first, the waiters hear of it here.
    connect(reply, &QObject::destroyed, this, [this]() {
        if (m_finished)
            return;
        m_aborted = true;
        m_finished = true;
        m_limit.cancel();
        QPointer<HttpStream> self(this);
        Deferred<void> headers = m_headersReady;
        headers.resolve();
        if (self)
            wakeReaders();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpStream::onMetaData);
    // Waiters resume last: a resumed reader may destroy this stream.
    connect(reply, &QNetworkReply::readyRead, this, [this]() {
        QPointer<HttpStream> self(this);
        Q_EMIT readyRead();
        if (self)
            wakeReaders();
    });
    connect(reply, &QNetworkReply::finished, this, &HttpStream::onFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpStream::onUploadProgress);
    armLimit();
}

void HttpStream::armLimit()
{
    if (!m_limitDuration)
        return;
    m_limit = Timer::singleShot(m_scheduler, *m_limitDuration, this, [this]() {
        // The flag comes before the abort, because aborting can finish the reply within the call
        // and the waiters then look for the reason.
        m_timedOut = true;
        if (m_reply && !m_finished)
            m_reply->abort();
    });
}

void HttpStream::onUploadProgress(qint64 sent, qint64 total)
{
    // While a body is being sent, progress proves the connection alive: with a 30 s limit,
    // progress at 20 s arms a fresh 30 s. This ends once a status is known.
    if (m_scope == HttpRequest::TimeLimitScope::IdleUntilHeaders && m_status == 0 && !m_finished)
        armLimit();
    // Qt reports 0 of 0 at the end of a request whose body never reported progress.
    if (m_onUploadProgress && !(sent == 0 && total == 0))
        m_onUploadProgress(sent);
}

HttpStream::~HttpStream()
{
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

QUrl HttpStream::url() const
{
    return m_reply ? m_reply->url() : QUrl();
}

void HttpStream::onMetaData()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status of 0 means that no headers were accepted yet. The first accepted set stays, and
    // later calls change nothing.
    if (!status.isValid() || m_status != 0)
        return;
    // A redirect's own headers come first; wait for the final answer.
    if (m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() && status.toInt() / 100 == 3
        && m_reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt()
               != QNetworkRequest::ManualRedirectPolicy)
        return;
    m_status = status.toInt();
    HttpHeaders headers;
    for (const auto &pair : m_reply->rawHeaderPairs())
        headers.set(pair.first, pair.second);
    m_headers = headers;
    // With the Whole scope the timer runs on through the body; the other scopes end here.
    if (m_scope != HttpRequest::TimeLimitScope::Whole)
        m_limit.cancel();
    QPointer<HttpStream> self(this);
    Q_EMIT headersReceived();
    if (self)
        m_headersReady.resolve();
}

void HttpStream::onFinished()
{
    QPointer<HttpStream> self(this);
    // A last chance to take over status and headers that no earlier signal delivered. A transport
    // error is left out, so it is reported as a failure.
    if (m_status == 0 && !isTransportError(m_reply->error()))
        onMetaData();
    if (!self)
        return;
    // Set before anyone is notified, so a reader resumed below sees the end instead of waiting
    // again.
    m_finished = true;
    m_limit.cancel();
    Q_EMIT finished();
    if (!self)
        return;
    // Resuming a waiter may destroy this stream; the local copy keeps the object being resolved
    // alive. It also releases those waiting for headers that never came.
    Deferred<void> headers = m_headersReady;
    headers.resolve();
    if (self)
        wakeReaders();
}

void HttpStream::wakeReaders()
{
    // The fresh one is put in place first. A reader that resumes and finds no data then waits for
    // the next signal, not on one already resolved.
    Deferred<void> ready = std::exchange(m_dataReady, Deferred<void>());
    ready.resolve();
}

void HttpStream::raiseIfFailed() const
{
    if (m_timedOut)
        throw TimeoutError(requestFailure::timedOut(m_host));
    if (m_aborted || !m_reply)
        throw NetworkError(requestFailure::cancelled(m_host));
    const auto error = m_reply->error();
    if (isTransportError(error))
        throw NetworkError(m_reply->errorString());
    if (m_status == 0 && error != QNetworkReply::NoError)
        throw NetworkError(m_reply->errorString());
}

QCoro::Task<> HttpStream::waitForHeaders()
{
    if (m_status == 0 && !m_finished) {
        Deferred<void> ready = m_headersReady;
        co_await ready;
    }
    // If a status is known, a later failure is left to read, so the caller can still see the
    // headers.
    if (m_status == 0)
        raiseIfFailed();
    if (m_status == 0)
        throw NetworkError(requestFailure::noResponse(m_host));
}

QCoro::Task<QByteArray> HttpStream::read()
{
    co_await waitForHeaders();
    while (true) {
        if (m_reply && m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_finished) {
            raiseIfFailed();
            co_return QByteArray();
        }
        Deferred<void> ready = m_dataReady;
        co_await ready;
    }
}

QCoro::Task<QByteArray> HttpStream::readAll()
{
    QByteArray body;
    while (true) {
        QByteArray chunk = co_await read();
        if (chunk.isEmpty())
            co_return body;
        body += chunk;
    }
}

void HttpStream::abort()
{
    if (m_finished || !m_reply)
        return;
    m_aborted = true;
    m_reply->abort();
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // The coroutine owns the stream, so leaving by an exception also ends the request. An error
    // status is returned as a normal response for the caller to check.
    std::unique_ptr<HttpStream> stream = open(request);
    co_await stream->waitForHeaders();
    HttpResponse response;
    response.body = co_await stream->readAll();
    response.status = stream->status();
    response.headers = stream->headers();
    // After followed redirects this is the final address, not the requested one.
    response.url = stream->url();
    co_return response;
}

QtHttpClient::QtHttpClient(Scheduler &scheduler)
    : m_scheduler(scheduler), m_manager(std::make_unique<QNetworkAccessManager>())
{
}

QtHttpClient::~QtHttpClient()
{
    close();
}

std::unique_ptr<HttpStream> QtHttpClient::open(const HttpRequest &request)
{
    QNetworkRequest qreq(request.url);
    for (const auto &[name, value] : request.headers.fields())
        qreq.setRawHeader(name, value);
    qreq.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                              : QNetworkRequest::ManualRedirectPolicy);
    qreq.setMaximumRedirectsAllowed(request.maxRedirects);
    if (!request.keepAlive)
        qreq.setRawHeader("Connection", "close");
    QNetworkReply *reply = nullptr;
    // A body in memory wins over a body source if both are given.
    if (request.body) {
        reply = m_manager->sendCustomRequest(qreq, request.method, *request.body);
    } else if (request.bodySource) {
        std::unique_ptr<QIODevice> device = request.bodySource();
        if (!device || !device->isReadable())
            throw AppError(QStringLiteral("The request body cannot be read"));
        // A device of known size is streamed; a sequential one of unknown size would be read
        // whole into memory first.
        const qint64 length = request.bodyLength.value_or(device->isSequential() ? -1 : device->size());
        if (length >= 0)
            qreq.setHeader(QNetworkRequest::ContentLengthHeader, length);
        reply = m_manager->sendCustomRequest(qreq, request.method, device.get());
        // The reply reads the device until it finishes; it is deleted with the reply.
        device.release()->setParent(reply);
    } else {
        reply = m_manager->sendCustomRequest(qreq, request.method);
    }
    auto stream = std::make_unique<HttpStream>(reply, m_scheduler, request);
    // Entries of destroyed streams are dropped at each new request, so the list does not keep
    // growing.
    m_streams.removeIf([](const QPointer<HttpStream> &s) { return s.isNull(); });
    m_streams.append(stream.get());
    return stream;
}

void QtHttpClient::close()
{
    // Every waiter gets an answer (cancelled), so a side call still running when its owner goes
    // ends and releases the client: otherwise the manager and its network thread outlive the
    // application object and crash the exit.
    const auto streams = std::exchange(m_streams, {});
    for (const QPointer<HttpStream> &stream : streams)
        if (stream)
            stream->abort();
}

} // namespace wavelorn
