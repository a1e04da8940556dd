#pragma once

#include "core/deferred.h"
#include "core/scheduler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrlQuery>

#include <optional>

class QTcpSocket;

namespace wavelorn {

// One HTTP request that reached the listener, waiting for its answer.
struct LoopbackRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QUrlQuery query;   // form-decoded ("+" is a space)
    quint64 id = 0;
};

// The sign-in redirect's receiver: a minimal HTTP/1.1 server on 127.0.0.1 only. It reads each
// connection's request line and headers, hands the requests out one at a time, writes the
// answer and closes the connection. Nothing else is served, nothing is kept after close().
class LoopbackListener : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackListener(QObject *parent = nullptr);
    ~LoopbackListener() override;

    // Binds a free port on 127.0.0.1; false when that fails.
    bool listen();
    quint16 port() const;
    bool isListening() const { return m_server.isListening(); }

    // The next request; none when `idle` passes on the scheduler without one arriving.
    QCoro::Task<std::optional<LoopbackRequest>> nextRequest(Scheduler &scheduler, Duration idle);
    // Answers the request and closes its connection.
    void respond(const LoopbackRequest &request, int status, const QByteArray &contentType, const QByteArray &body);
    // Stops listening and drops every connection.
    void close();

    // Headers beyond this size end the connection without an answer.
    static constexpr qsizetype maxHeaderBytes = 16 * 1024;

private:
    struct Pending
    {
        LoopbackRequest request;
        QPointer<QTcpSocket> socket;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void drop(QTcpSocket *socket);
    void wake();

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Pending> m_ready;
    QHash<quint64, QPointer<QTcpSocket>> m_answering;
    std::optional<Deferred<void>> m_wake; // the waiting nextRequest()
    quint64 m_nextId = 1;
};

} // namespace wavelorn
