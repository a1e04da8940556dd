/*
 * Sends one HTTP POST over a fresh TCP connection and collects the reply as a coroutine result.
 * Socket signals feed a buffer that is parsed again on each arrival: first the head, then a body
 * framed by chunks, by Content-Length or by the end of the connection. Success, failure, time-out
 * and excess size all go through finish, which records the first outcome and wakes the waiting
 * coroutine. That coroutine then turns the outcome into a reply or an exception.
 */
#include "http_post.h"

#include "exceptions.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>

namespace koru {

namespace {

// Bounds the wait for the end of the headers; maxBytes applies to the body alone.
constexpr qsizetype maxHeadBytes = 64 * 1024;

// One request over one connection ("Connection: close"), read by hand so that a time-out or an
// oversized reply really ends the connection and every byte on the wire is ours.
class Exchange : public QObject
{
public:
    enum class Outcome { Pending, Done, TimedOut, TooLarge, Failed };

    // Starts connecting at once, with the signals already wired up. Port 80 is used when the URL
    // names none.
    Exchange(const QUrl &url, QByteArray request, qsizetype maxBytes)
        : m_request(std::move(request)), m_maxBytes(maxBytes)
    {
        m_socket.setProxy(QNetworkProxy::NoProxy);
        connect(&m_socket, &QTcpSocket::connected, this, [this]() { m_socket.write(m_request); });
        connect(&m_socket, &QTcpSocket::readyRead, this, &Exchange::onReadyRead);
        connect(&m_socket, &QTcpSocket::disconnected, this, &Exchange::onClosed);
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                onClosed();
            else
                finish(Outcome::Failed, m_socket.errorString());
        });
        m_socket.connectToHost(url.host(), quint16(url.port(80)));
    }

    void timeOut() { finish(Outcome::TimedOut, {}); }

    Outcome outcome() const { return m_outcome; }
    const QString &error() const { return m_error; }
    const HttpReply &reply() const { return m_reply; }

    // Holds one waiter at a time. If the exchange ended before the co_await, await_ready is true
    // and the coroutine carries on without suspending.
    struct Awaiter
    {
        Exchange *exchange;
        bool await_ready() const noexcept { return exchange->m_outcome != Outcome::Pending; }
        void await_suspend(std::coroutine_handle<> handle) { exchange->m_waiter = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    // The first outcome wins and later calls do nothing. The outcome is set and the socket's
    // signals are cut before abort, so the abort can't report a second ending. Taking the handle
    // out with std::exchange means the waiter is resumed once.
    void finish(Outcome outcome, const QString &error)
    {
        if (m_outcome != Outcome::Pending)
            return;
        m_outcome = outcome;
        m_error = error;
        m_socket.disconnect(this);
        m_socket.abort();
        // Resumed from the event loop: the waiter destroys this exchange, and we may be inside
        // one of the socket's signals.
        if (auto waiter = std::exchange(m_waiter, {}))
            QMetaObject::invokeMethod(this, [waiter]() { waiter.resume(); }, Qt::QueuedConnection);
    }

    void onReadyRead()
    {
        m_buffer += m_socket.readAll();
        parse();
    }

    // A close by the peer can arrive both as an error and as disconnected; the second finds the
    // outcome settled. Remaining bytes are parsed first, since for a body without a length the
    // close is what completes it.
    void onClosed()
    {
        if (m_outcome != Outcome::Pending)
            return;
        m_buffer += m_socket.readAll();
        m_closed = true;
        parse();
        if (m_outcome == Outcome::Pending)
            finish(Outcome::Failed, QStringLiteral("connection closed before the whole reply arrived"));
    }

    // Takes what can be taken from the buffer; finishes once the reply is whole.
    void parse()
    {
        if (m_outcome != Outcome::Pending)
            return;
        if (!m_haveHead) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > maxHeadBytes)
                    finish(Outcome::Failed, QStringLiteral("reply headers too long"));
                return;
            }
            if (!parseHead(m_buffer.left(end)))
                return;
            // Drops the head and its four-byte terminator, so from here on the buffer starts with
            // body bytes.
            m_buffer.remove(0, end + 4);
            m_haveHead = true;
        }
        // Chunked framing takes precedence when a reply carries both headers.
        if (m_chunked) {
            parseChunks();
        } else if (m_contentLength >= 0) {
            // Refuses on the announced length, before the body has arrived; a body of exactly
            // maxBytes is accepted.
            if (m_contentLength > m_maxBytes)
                return finish(Outcome::TooLarge, {});
            if (m_buffer.size() >= m_contentLength) {
                // Bytes beyond the announced length are ignored.
                m_reply.body = m_buffer.left(m_contentLength);
                finish(Outcome::Done, {});
            }
        } else {
            if (m_buffer.size() > m_maxBytes)
                return finish(Outcome::TooLarge, {});
            if (m_closed) {
                m_reply.body = m_buffer;
                finish(Outcome::Done, {});
            }
        }
    }

    // Returns false only after finish has recorded the failure, so parse can simply stop.
    bool parseHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray statusLine = lines.first().trimmed();
        // "HTTP/1.1 200 OK"
        const qsizetype firstBlank = statusLine.indexOf(' ');
        // For "HTTP/1.1 200 OK" the blanks are at 8 and 12, so the status is the 3 characters from
        // 9. Without a reason phrase the second is -1 and the status runs to the end of the line.
        const qsizetype secondBlank = firstBlank < 0 ? -1 : statusLine.indexOf(' ', firstBlank + 1);
        bool ok = false;
        const int status = statusLine.mid(firstBlank + 1, secondBlank < 0 ? -1 : secondBlank - firstBlank - 1).toInt(&ok);
        if (!statusLine.startsWith("HTTP/") || firstBlank < 0 || !ok || status < 100 || status > 999) {
            finish(Outcome::Failed, QStringLiteral("not an HTTP reply"));
            return false;
        }
        m_reply.status = status;
        m_reply.reasonPhrase = secondBlank < 0 ? QByteArray() : statusLine.mid(secondBlank + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a colon, or with nothing before it, are skipped rather than failing
            // the reply.
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") {
                const qlonglong length = value.toLongLong(&ok);
                if (!ok || length < 0) {
                    finish(Outcome::Failed, QStringLiteral("bad Content-Length"));
                    return false;
                }
                m_contentLength = length;
            } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                m_chunked = true;
            }
        }
        return true;
    }

    // Moves whole chunks from the buffer to the body and returns when the next one is incomplete,
    // leaving it for the next arrival. With "5;x=1" as the size line, lineEnd is 5 and the
    // extension is cut off, so size is 5 and the chunk needs 5 + 2 + 5 + 2 = 14 bytes, counting
    // both line ends.
    void parseChunks()
    {
        while (true) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0) {
                if (m_buffer.size() > 1024)
                    finish(Outcome::Failed, QStringLiteral("bad chunk"));
                return;
            }
            QByteArray sizeText = m_buffer.left(lineEnd);
            if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
                sizeText.truncate(semicolon);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return finish(Outcome::Failed, QStringLiteral("bad chunk"));
            if (size == 0) {
                finish(Outcome::Done, {}); // trailers are of no interest
                return;
            }
            // Checked before waiting for the data, so an oversized chunk is refused on its size
            // line.
            if (m_reply.body.size() + size > m_maxBytes)
                return finish(Outcome::TooLarge, {});
            if (m_buffer.size() < lineEnd + 2 + size + 2)
                return;
            m_reply.body += m_buffer.mid(lineEnd + 2, size);
            m_buffer.remove(0, lineEnd + 2 + size + 2);
        }
    }

    QTcpSocket m_socket;
    QByteArray m_request;
    qsizetype m_maxBytes;
    QByteArray m_buffer;
    bool m_haveHead = false;
    bool m_chunked = false;
    bool m_closed = false;
    // Stays -1 when no Content-Length was sent, which is distinct from an announced empty body of
    // 0.
    qlonglong m_contentLength = -1;
    HttpReply m_reply;
    Outcome m_outcome = Outcome::Pending;
    QString m_error;
    std::coroutine_handle<> m_waiter;
};

} // namespace

// The parameters are taken by value so that they live in the coroutine frame across the
// suspension.
QCoro::Task<HttpReply> httpPost(QUrl url, HeaderList headers, QByteArray body, Milliseconds limit, qsizetype maxBytes)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray request = "POST " + path + " HTTP/1.1\r\nHost: " + url.host().toUtf8();
    if (url.port() >= 0)
        request += ':' + QByteArray::number(url.port());
    request += "\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    auto exchange = std::make_unique<Exchange>(url, std::move(request), maxBytes);
    Timers &clock = timers();
    QPointer<Exchange> weak(exchange.get());
    // The timer holds a weak pointer, so a limit that fires after the exchange is gone does
    // nothing.
    const TimerId limitTimer = clock.start(limit, [weak]() {
        if (weak)
            weak->timeOut();
    });
    co_await *exchange;
    clock.cancel(limitTimer);

    const QString host = url.host();
    switch (exchange->outcome()) {
    case Exchange::Outcome::TimedOut:
        throw TimeoutError(QStringLiteral("%1 did not answer within %2 s").arg(host).arg(double(limit.count()) / 1000.0));
    case Exchange::Outcome::TooLarge:
        throw KoruException(QStringLiteral("The reply from %1 is larger than %2 bytes").arg(host).arg(maxBytes));
    case Exchange::Outcome::Failed:
        throw NetworkError(QStringLiteral("%1: %2").arg(host, exchange->error()));
    // Only Done gets here. The HTTP status isn't judged, so a 404 or 500 is returned as an
    // ordinary reply for the caller to interpret.
    default:
        break;
    }
    co_return exchange->reply();
}

} // namespace koru
