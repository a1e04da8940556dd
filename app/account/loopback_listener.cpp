/*
 * Accepts TCP connections on the loopback address, gathers each one's bytes until the header block
 * is complete, and queues the parsed request. nextRequest() suspends until the queue has
 * something, the wait runs out or the listener closes; it moves the chosen socket to m_answering
 * under the request's id. respond() looks the socket up by that id, writes the reply and ends the
 * connection. The sockets are children of the listener, and drop() is the one place that takes a
 * socket out of all the tables.
 */
#include "account/loopback_listener.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace wavelorn {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

LoopbackListener::LoopbackListener(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackListener::onNewConnection);
}

LoopbackListener::~LoopbackListener()
{
    close();
}

bool LoopbackListener::listen()
{
    // The IPv4 loopback only: nothing on the network can reach the redirect.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackListener::port() const
{
    return m_server.serverPort();
}

// Taking over the parent lets close() find each socket among the direct children. Bytes that came
// before readyRead was connected would raise no signal here, hence the explicit check at the end.
void LoopbackListener::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() { drop(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// An entry in m_buffers means the header block is still incomplete. Input may come in pieces, so
// it is appended and searched again on each call.
void LoopbackListener::onReadyRead(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) {
        socket->readAll(); // a request is being answered; nothing more is read from it
        return;
    }
    it.value() += socket->readAll();
    const qsizetype end = it.value().indexOf("\r\n\r\n");
    if (end < 0) {
        if (it.value().size() > maxHeaderBytes)
            drop(socket);
        return;
    }
    const QByteArray head = it.value().left(end);
    // The head was copied out first because erasing invalidates the iterator. With the entry gone,
    // later bytes on this socket are discarded and one connection yields one request.
    m_buffers.erase(it);

    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        drop(socket);
        return;
    }
    LoopbackRequest request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    request.id = m_nextId++;
    const qsizetype mark = request.target.indexOf('?');
    if (mark >= 0) {
        QByteArray query = request.target.mid(mark + 1);
        // QUrlQuery leaves "+" as it is, so it is turned into an encoded space before parsing:
        // "a+b" becomes "a%20b" and reads as "a b". A real plus sent as "%2B" is not touched.
        query.replace('+', "%20");
        request.query = QUrlQuery(QString::fromLatin1(query));
    }
    m_ready.append({request, socket});
    wake();
}

// There is room for one waiter in m_wake, so calls must not overlap. The flag is shared with the
// timer's callback because both ways of waking resolve the same Deferred.
QCoro::Task<std::optional<LoopbackRequest>> LoopbackListener::nextRequest(Scheduler &scheduler, Duration idle)
{
    QPointer<LoopbackListener> self(this);
    while (m_ready.isEmpty() && m_server.isListening()) {
        Deferred<void> wake;
        m_wake = wake;
        auto timedOut = std::make_shared<bool>(false);
        Timer limit = Timer::singleShot(scheduler, idle, this, [wake, timedOut]() mutable {
            *timedOut = true;
            wake.resolve();
        });
        co_await wake;
        // The listener may have been destroyed during the wait; no member may be touched before
        // this check.
        if (!self)
            co_return std::nullopt;
        m_wake.reset();
        if (*timedOut)
            break;
    }
    while (!m_ready.isEmpty()) {
        Pending next = m_ready.takeFirst();
        if (!next.socket)
            continue;
        m_answering.insert(next.request.id, next.socket);
        co_return next.request;
    }
    co_return std::nullopt;
}

// Emptied before resolving, so a waiter that resumes at once can store a new Deferred without
// losing it.
void LoopbackListener::wake()
{
    if (m_wake) {
        Deferred<void> wake = *std::exchange(m_wake, std::nullopt);
        wake.resolve();
    }
}

// Taking the entry makes a second answer to the same id do nothing, as does a socket that has
// gone.
void LoopbackListener::respond(const LoopbackRequest &request, int status, const QByteArray &contentType,
                               const QByteArray &body)
{
    QPointer<QTcpSocket> socket = m_answering.take(request.id);
    if (!socket)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    response += "Content-Type: " + contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    response += body;
    socket->write(response);
    // A small page on the loopback goes to the kernel at once; the socket is then done.
    socket->flush();
    socket->disconnectFromHost();
}

void LoopbackListener::drop(QTcpSocket *socket)
{
    m_buffers.remove(socket);
    for (auto it = m_answering.begin(); it != m_answering.end();)
        it = it.value() == socket ? m_answering.erase(it) : std::next(it);
    m_ready.removeIf([socket](const Pending &p) { return p.socket == socket; });
    // Disconnected before closing, because closing can emit disconnected and enter drop() again.
    // Deletion is deferred since the call may come from the socket's own signal.
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::UnconnectedState && socket->bytesToWrite() == 0)
        socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    socket->deleteLater();
}

void LoopbackListener::close()
{
    m_server.close();
    const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : sockets)
        drop(socket);
    m_ready.clear();
    m_answering.clear();
    // Comes last: the waiter then finds an empty queue and a closed server, and returns none.
    wake();
}

} // namespace wavelorn
