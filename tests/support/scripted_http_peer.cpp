/*
 * Accepts TCP connections, cuts their bytes into HTTP requests and answers each from the routes,
 * the fallback or a 404. A socket has an entry in m_buffers from its acceptance to its
 * disconnection, holding bytes that do not yet form a whole request. Each complete request is
 * recorded, announced by signal, then passed to answer() and sendReply(). A streamed reply moves
 * the socket into m_handedOver, and from then on a ResponseWriter alone drives it.
 */
#include "scripted_http_peer.h"

#include <QTimer>

namespace wavelorn::testing {

namespace {

// Codes outside the table get the neutral phrase "Status", so the status line is complete for any
// number.
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A request head larger than this is no client's: the connection is cut.
constexpr qsizetype maxHead = 64 * 1024;

} // namespace

// ---- ResponseWriter -----------------------------------------------------------------------

ResponseWriter::ResponseWriter(QTcpSocket *socket) : m_socket(socket)
{
    connect(socket, &QTcpSocket::disconnected, this, &ResponseWriter::disconnected);
}

void ResponseWriter::writeHead(int status, const HttpHeaders &headers, const QByteArray &reason)
{
    if (!isOpen())
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + (reason.isEmpty() ? reasonFor(status) : reason)
                      + "\r\n";
    for (const auto &[name, value] : headers.fields())
        head += name + ": " + value + "\r\n";
    // No Content-Length is added here, so by default the client finds the end of the body by the
    // close. A caller that sets its own Connection field keeps it.
    if (!headers.contains("Connection"))
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
}

void ResponseWriter::write(const QByteArray &bytes)
{
    // Bytes written after close() or after the client has left are dropped silently, so a test's
    // timer may go on writing.
    if (isOpen())
        m_socket->write(bytes);
}

void ResponseWriter::close()
{
    // disconnectFromHost() first sends what is still queued. Meanwhile the socket is no longer in
    // ConnectedState, so isOpen() is already false.
    if (isOpen())
        m_socket->disconnectFromHost();
}

void ResponseWriter::abort()
{
    // Checks only that the socket exists, not isOpen(), so it can also cut a connection that
    // close() is still flushing. Queued bytes are lost.
    if (m_socket)
        m_socket->abort();
}

bool ResponseWriter::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

qint64 ResponseWriter::bytesPending() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

// ---- Reply --------------------------------------------------------------------------------

ScriptedHttpPeer::Reply ScriptedHttpPeer::Reply::json(int status, const QByteArray &body)
{
    Reply r;
    r.status = status;
    r.headers.set("Content-Type", "application/json");
    r.body = body;
    return r;
}

ScriptedHttpPeer::Reply ScriptedHttpPeer::Reply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    Reply r;
    r.status = status;
    r.headers.set("Content-Type", contentType);
    r.body = body;
    return r;
}

ScriptedHttpPeer::Reply ScriptedHttpPeer::Reply::stall()
{
    Reply r;
    r.kind = Kind::Stall;
    return r;
}

ScriptedHttpPeer::Reply ScriptedHttpPeer::Reply::drop()
{
    Reply r;
    r.kind = Kind::Drop;
    return r;
}

ScriptedHttpPeer::Reply ScriptedHttpPeer::Reply::streamed(std::function<void(ResponseWriter *)> start)
{
    Reply r;
    r.kind = Kind::Stream;
    r.stream = std::move(start);
    return r;
}

// ---- ScriptedHttpPeer ---------------------------------------------------------------------

ScriptedHttpPeer::ScriptedHttpPeer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpPeer::onNewConnection);
}

ScriptedHttpPeer::~ScriptedHttpPeer()
{
    // Must happen while m_buffers and m_handedOver still exist, since aborting a socket runs the
    // disconnected handler that changes both.
    stop();
}

bool ScriptedHttpPeer::start()
{
    // A second call while listening succeeds and keeps the port.
    return m_server.isListening() || listen(QHostAddress::LocalHost);
}

bool ScriptedHttpPeer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

QList<QPair<QByteArray, QByteArray>> ScriptedHttpPeer::Request::rawHeaders() const
{
    QList<QPair<QByteArray, QByteArray>> fields;
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to skip the request line. Trimming removes the '\r' left by the split, and only
    // the first colon divides: "Host: a:80" gives "Host" and "a:80". Lines with no colon or no
    // name are skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return fields;
}

void ScriptedHttpPeer::stop()
{
    m_server.close();
    // A copy of the keys, because abort() emits disconnected and its handler removes the entry
    // from m_buffers during the loop.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
    m_buffers.clear();
    m_handedOver.clear();
}

quint16 ScriptedHttpPeer::port() const
{
    return m_server.serverPort();
}

QString ScriptedHttpPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QUrl ScriptedHttpPeer::url(const QString &pathAndQuery) const
{
    // pathAndQuery needs its leading slash, or it would run into the port number.
    return QUrl(baseUrl() + pathAndQuery);
}

void ScriptedHttpPeer::route(const QByteArray &method, const QString &path, Handler handler)
{
    // Only the same method and path are replaced. A route for "" and one for "GET" on one path are
    // separate entries, and answer() decides between them by age.
    m_routes.removeIf([&](const auto &r) { return std::get<0>(r) == method && std::get<1>(r) == path; });
    m_routes.append({method, path, std::move(handler)});
}

void ScriptedHttpPeer::route(const QByteArray &method, const QString &path, Reply reply)
{
    route(method, path, [reply](const Request &) { return reply; });
}

QList<ScriptedHttpPeer::Request> ScriptedHttpPeer::requestsTo(const QString &path) const
{
    QList<Request> matching;
    for (const auto &r : m_requests)
        if (r.path == path)
            matching.append(r);
    return matching;
}

int ScriptedHttpPeer::openConnections() const
{
    int open = 0;
    // Sockets that are closing still have an entry, so the state is checked as well.
    for (auto it = m_buffers.cbegin(); it != m_buffers.cend(); ++it)
        if (it.key()->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

void ScriptedHttpPeer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            m_handedOver.remove(socket);
            // Deleted later because this runs inside the socket's own signal.
            socket->deleteLater();
        });
    }
}

void ScriptedHttpPeer::onReadyRead(QTcpSocket *socket)
{
    // The lookup below would create a new entry for a socket already forgotten by stop() or a
    // disconnection.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may hold several requests or part of one, so the loop runs until the buffer has no
    // complete request left.
    while (true) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // The limit applies only while the end of the head has not been found; bodies may be
            // larger.
            if (buffer.size() > maxHead)
                socket->abort();
            return;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.head = buffer.left(headEnd + 4);
        for (const auto &[name, value] : request.rawHeaders())
            request.headers.set(name, value);
        // A missing or unreadable length counts as 0. With headEnd at 60 and a length of 5, the
        // request is complete at 60 + 4 + 5 = 69 bytes. Until then nothing is removed, and the
        // head is parsed again on the next read.
        const qsizetype length = request.headers.value("Content-Length").value_or("0").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        const QUrl url(QString::fromLatin1(request.target));
        request.path = url.path();
        request.query = QUrlQuery(url);
        // Recorded before the signal and the handler, so both already find the request in
        // requests().
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        answer(socket, request);
        // A dropped connection has lost the entry that buffer refers to, and a handed-over one
        // must not be read further. Both have to leave before the loop touches buffer again.
        if (!m_buffers.contains(socket) || m_handedOver.contains(socket))
            return;
    }
}

void ScriptedHttpPeer::answer(QTcpSocket *socket, const Request &request)
{
    std::optional<Reply> routed;
    // Searched from the newest route back, and the first match wins: a "" route added after a
    // "GET" route for the same path takes the GET requests too.
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        const auto &[method, path, handler] = *it;
        if ((method.isEmpty() || method == request.method) && path == request.path) {
            routed = handler(request);
            break;
        }
    }
    if (!routed && m_fallback)
        routed = m_fallback(request);
    const Reply reply = routed.value_or(Reply::text(404, "not found"));
    // HTTP/1.1 keeps connections open by default, so only an explicit "close", in any letter case,
    // ends them.
    const bool keepAlive = request.headers.value("Connection").value_or("").toLower() != "close";
    if (reply.delayMs > 0) {
        // The client may leave during the delay and the socket be deleted; the QPointer is then
        // null and the reply is dropped.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply, keepAlive]() {
            if (guarded)
                sendReply(guarded, reply, keepAlive);
        });
        return;
    }
    sendReply(socket, reply, keepAlive);
}

void ScriptedHttpPeer::sendReply(QTcpSocket *socket, const Reply &reply, bool keepAlive)
{
    switch (reply.kind) {
    case Reply::Kind::Stall:
        // Nothing is written and the socket stays open, so openConnections() still counts it.
        return;
    case Reply::Kind::Drop:
        socket->abort();
        return;
    case Reply::Kind::Stream: {
        // The connection now belongs to the writer: no more requests are read from it.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        // Stops the loop in onReadyRead() as well, which may still hold further requests in its
        // buffer.
        m_handedOver.insert(socket);
        auto *writer = new ResponseWriter(socket);
        connect(socket, &QTcpSocket::disconnected, writer, &QObject::deleteLater);
        connect(this, &QObject::destroyed, writer, &QObject::deleteLater);
        writer->setParent(socket);
        // The callback may finish the response at once or keep the writer for later, but not
        // beyond the connection, as the writer is deleted with it.
        reply.stream(writer);
        return;
    }
    case Reply::Kind::Answer:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
    HttpHeaders headers = reply.headers;
    // 204 and 1xx answers carry no length (101 / 100 is 1). For the others the real body size
    // overrides a scripted Content-Length.
    if (reply.status != 204 && reply.status / 100 != 1)
        headers.set("Content-Length", QByteArray::number(reply.body.size()));
    headers.set("Connection", keepAlive ? "keep-alive" : "close");
    for (const auto &[name, value] : headers.fields())
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (reply.status != 204)
        socket->write(reply.body);
    if (!keepAlive)
        socket->disconnectFromHost();
}

} // namespace wavelorn::testing
