#pragma once

#include "api/http_types.h"

#include <QObject>
#include <QHostAddress>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace wavelorn::testing {

// Writes a response by hand, at the pace a test wants: headers first, then body pieces, then
// close. Used for endless streams (ICY), slow bodies and connections that break mid-body.
class ResponseWriter : public QObject
{
    Q_OBJECT
public:
    explicit ResponseWriter(QTcpSocket *socket);

    // Sends the status line and headers. Without a Content-Length the body ends when the
    // connection closes (as stream servers do).
    void writeHead(int status, const HttpHeaders &headers, const QByteArray &reason = {});
    void write(const QByteArray &bytes);
    // Ends the response and the connection.
    void close();
    // Breaks the connection at once (reset), as a dying server does.
    void abort();
    bool isOpen() const;
    qint64 bytesPending() const;

Q_SIGNALS:
    // The client went away.
    void disconnected();

private:
    QPointer<QTcpSocket> m_socket;
};

// A real HTTP/1.1 server on 127.0.0.1 that answers per route with what the test scripts, and
// records every request. It can delay, stall (never answer), drop the connection, or hand the
// connection to a ResponseWriter for streamed answers.
class ScriptedHttpPeer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray head; // request line and headers as sent, up to the empty line
        QString path;
        QUrlQuery query;
        HttpHeaders headers; // the last of a repeated field
        QByteArray body;

        // Every header field in order, repeats included.
        QList<QPair<QByteArray, QByteArray>> rawHeaders() const;
    };

    struct Reply
    {
        enum class Kind { Answer, Stall, Drop, Stream };
        Kind kind = Kind::Answer;
        int status = 200;
        HttpHeaders headers;
        QByteArray body;
        int delayMs = 0; // real time before answering; prefer Stall for time limits
        std::function<void(ResponseWriter *)> stream;

        static Reply json(int status, const QByteArray &body);
        static Reply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
        static Reply stall();
        static Reply drop();
        // The writer belongs to the peer; it is deleted when the connection closes.
        static Reply streamed(std::function<void(ResponseWriter *)> start);
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit ScriptedHttpPeer(QObject *parent = nullptr);
    ~ScriptedHttpPeer() override;

    // Starts listening on 127.0.0.1 at a free port.
    bool start();
    // Another loopback address or a fixed port (a speaker's 1400); port 0 picks a free one.
    bool listen(const QHostAddress &address, quint16 port = 0);
    void stop();
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:{port}"
    QUrl url(const QString &pathAndQuery) const;

    // Routes match the method ("" for any) and the exact path (without query). Later routes
    // for the same method and path replace earlier ones. Unrouted requests get 404.
    void route(const QByteArray &method, const QString &path, Handler handler);
    void route(const QByteArray &method, const QString &path, Reply reply);
    // Answers every request no route takes (instead of 404).
    void fallback(Handler handler) { m_fallback = std::move(handler); }

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Connections currently open (stalled ones included).
    int openConnections() const;

Q_SIGNALS:
    void requestReceived(const wavelorn::testing::ScriptedHttpPeer::Request &request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void sendReply(QTcpSocket *socket, const Reply &reply, bool keepAlive);

    QTcpServer m_server;
    QList<std::tuple<QByteArray, QString, Handler>> m_routes;
    Handler m_fallback;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    // Connections a ResponseWriter owns: no further requests are read from them.
    QSet<QTcpSocket *> m_handedOver;
};

} // namespace wavelorn::testing
