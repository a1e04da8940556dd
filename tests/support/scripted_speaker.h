#pragma once

#include "scripted_http_peer.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

namespace wavelorn::testing {

// A stand-in speaker: the scripted HTTP peer on a loopback address (127.0.0.x, port 1400 by
// default) answering UPnP SOAP actions. Unscripted actions behave like a small speaker
// (transport state, URI and metadata, position, volume, zone-group state); scripted ones answer
// what the test says: results, faults, non-SOAP bodies, slow, stalled, dropped or truncated
// replies. Every request is recorded byte for byte.
class ScriptedSpeaker : public QObject
{
    Q_OBJECT
public:
    using Fields = QList<QPair<QString, QString>>;
    using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray head; // request line and headers as sent, up to the empty line
        RawHeaders headers;
        QByteArray body;
        QString action; // from SOAPACTION, after '#'
        QString serviceUrn; // from SOAPACTION, before '#'

        QByteArray header(const QByteArray &name) const; // first match, any case
        QString argument(const QString &name) const; // unescaped text of the in-argument
    };

    struct Reply
    {
        enum class Kind { Result, Raw, Stall, Drop, Truncated, Wire };
        Kind kind = Kind::Result;
        int status = 200;
        QByteArray contentType = "text/xml; charset=\"utf-8\"";
        QByteArray body;
        Fields results;
        int delayMs = 0; // real time before the answer
        int missingBytes = 0; // Truncated: announced but never sent

        // A SOAP response of the requested action with these out-arguments.
        static Reply result(Fields results = {});
        // A 500 with a UPnP fault.
        static Reply fault(int errorCode, const QString &description = {});
        static Reply raw(int status, QByteArray body, QByteArray contentType = "text/plain");
        static Reply stall();
        static Reply drop();
        // Announces the body's length plus missing bytes, sends the body, then closes.
        static Reply truncated(QByteArray body, int missingBytes);
        // Exactly these bytes (status line, headers and body as given), then the connection closes.
        static Reply wire(QByteArray bytes);
        Reply delayed(int ms) const;
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit ScriptedSpeaker(QObject *parent = nullptr);
    ~ScriptedSpeaker() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress &address, quint16 port = 1400);
    void close();
    QHostAddress address() const { return m_http.address(); }
    quint16 port() const { return m_http.port(); }
    QString ip() const { return address().toString(); }

    // Scripts an action (any service); replaces an earlier script of the same action.
    void script(const QString &action, Reply reply);
    void script(const QString &action, Handler handler);
    void unscript(const QString &action);

    // The text GetZoneGroupState returns as its ZoneGroupState argument.
    void setZoneGroupState(const QByteArray &payload) { m_zoneGroupState = payload; }

    // The small speaker behind unscripted actions.
    QString transportState() const { return m_transportState; }
    QString currentUri() const { return m_uri; }
    QString currentMetadata() const { return m_metadata; }
    int volume() const { return m_volume; }

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsFor(const QString &action) const;
    void clearRequests() { m_requests.clear(); }
    int openConnections() const { return m_http.openConnections(); }

    // The envelope of a SOAP response (also what Reply::result sends).
    static QByteArray resultEnvelope(const QString &serviceUrn, const QString &action, const Fields &results);
    static QByteArray faultEnvelope(int errorCode, const QString &description);

Q_SIGNALS:
    void requestReceived(const wavelorn::testing::ScriptedSpeaker::Request &request);

private:
    ScriptedHttpPeer::Reply onRequest(const ScriptedHttpPeer::Request &http);
    Reply answer(const Request &request);
    Reply builtIn(const Request &request);
    static ScriptedHttpPeer::Reply onWire(const Request &request, const Reply &reply);

    ScriptedHttpPeer m_http;
    QHash<QString, Handler> m_scripts;
    QList<Request> m_requests;
    QByteArray m_zoneGroupState;
    QString m_transportState = QStringLiteral("STOPPED");
    QString m_uri;
    QString m_metadata;
    QString m_position = QStringLiteral("0:00:00");
    int m_volume = 20;
};

// A zone-group-state payload as speakers send it, built from a description of the groups.
struct ZoneMemberSpec
{
    QString uuid;
    QString ip;
    QString zoneName;
    bool invisible = false;
    bool zoneBridge = false;
    QString channelMapSet;
    QString htSatChanMapSet;
    QList<ZoneMemberSpec> satellites;
};

struct ZoneGroupSpec
{
    QString id;
    QString coordinator; // a member's uuid
    QList<ZoneMemberSpec> members;
};

QByteArray zoneGroupStatePayload(const QList<ZoneGroupSpec> &groups);

} // namespace wavelorn::testing
