#include "scripted_speaker.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

namespace wavelorn::testing {

namespace {

QString escape(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

constexpr qsizetype maxHead = 64 * 1024;

} // namespace

QByteArray ScriptedSpeaker::Request::header(const QByteArray &name) const
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QString ScriptedSpeaker::Request::argument(const QString &name) const
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return {};
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::result(Fields results)
{
    Reply r;
    r.results = std::move(results);
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::fault(int errorCode, const QString &description)
{
    return raw(500, faultEnvelope(errorCode, description), "text/xml; charset=\"utf-8\"");
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::raw(int status, QByteArray body, QByteArray contentType)
{
    Reply r;
    r.kind = Kind::Raw;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::stall()
{
    Reply r;
    r.kind = Kind::Stall;
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::drop()
{
    Reply r;
    r.kind = Kind::Drop;
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::truncated(QByteArray body, int missingBytes)
{
    Reply r = raw(200, std::move(body), "text/xml; charset=\"utf-8\"");
    r.kind = Kind::Truncated;
    r.missingBytes = missingBytes;
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::wire(QByteArray bytes)
{
    Reply r;
    r.kind = Kind::Wire;
    r.body = std::move(bytes);
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::delayed(int ms) const
{
    Reply r = *this;
    r.delayMs = ms;
    return r;
}

QByteArray ScriptedSpeaker::resultEnvelope(const QString &serviceUrn, const QString &action, const Fields &results)
{
    QString args;
    for (const auto &[name, value] : results)
        args += QStringLiteral("<%1>%2</%1>").arg(name, escape(value));
    return QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                          " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
                          "<u:%1Response xmlns:u=\"%2\">%3</u:%1Response></s:Body></s:Envelope>")
        .arg(action, serviceUrn, args)
        .toUtf8();
}

QByteArray ScriptedSpeaker::faultEnvelope(int errorCode, const QString &description)
{
    QString detail = QStringLiteral("<errorCode>%1</errorCode>").arg(errorCode);
    if (!description.isEmpty())
        detail += QStringLiteral("<errorDescription>%1</errorDescription>").arg(escape(description));
    return QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                          " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><s:Fault>"
                          "<faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                          "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\">%1</UPnPError>"
                          "</detail></s:Fault></s:Body></s:Envelope>")
        .arg(detail)
        .toUtf8();
}

ScriptedSpeaker::ScriptedSpeaker(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSpeaker::onNewConnection);
}

ScriptedSpeaker::~ScriptedSpeaker()
{
    close();
}

bool ScriptedSpeaker::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void ScriptedSpeaker::close()
{
    m_server.close();
    const auto sockets = std::exchange(m_sockets, {});
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_buffers.clear();
}

void ScriptedSpeaker::script(const QString &action, Reply reply)
{
    m_scripts.insert(action, [reply](const Request &) { return reply; });
}

void ScriptedSpeaker::script(const QString &action, Handler handler)
{
    m_scripts.insert(action, std::move(handler));
}

void ScriptedSpeaker::unscript(const QString &action)
{
    m_scripts.remove(action);
}

QList<ScriptedSpeaker::Request> ScriptedSpeaker::requestsFor(const QString &action) const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.action == action)
            out.append(r);
    return out;
}

int ScriptedSpeaker::openConnections() const
{
    int n = 0;
    for (QTcpSocket *socket : m_sockets)
        if (socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

void ScriptedSpeaker::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_sockets.removeAll(socket);
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedSpeaker::onReadyRead(QTcpSocket *socket)
{
    // Handlers and signals may close connections, so the buffer is held here while parsing.
    QByteArray buffer = m_buffers.take(socket) + socket->readAll();
    QPointer<QTcpSocket> guard(socket);
    while (guard && guard->state() == QAbstractSocket::ConnectedState) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer.size() > maxHead) {
                guard->abort();
                return;
            }
            break;
        }
        Request request;
        request.head = buffer.left(end + 4);
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            break;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        QByteArray soapAction = request.header("SOAPACTION");
        if (soapAction.size() >= 2 && soapAction.startsWith('"') && soapAction.endsWith('"'))
            soapAction = soapAction.mid(1, soapAction.size() - 2);
        const qsizetype hash = soapAction.indexOf('#');
        if (hash >= 0) {
            request.serviceUrn = QString::fromUtf8(soapAction.left(hash));
            request.action = QString::fromUtf8(soapAction.mid(hash + 1));
        }
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        const Reply reply = answer(request);
        if (!guard)
            return;
        if (reply.kind == Reply::Kind::Wire || reply.kind == Reply::Kind::Truncated)
            buffer.clear(); // the connection ends with this reply
        if (reply.delayMs > 0) {
            QTimer::singleShot(reply.delayMs, this, [this, guard, request, reply]() {
                if (guard)
                    send(guard, request, reply);
            });
        } else {
            send(guard, request, reply);
        }
    }
    if (guard && guard->state() == QAbstractSocket::ConnectedState)
        m_buffers.insert(guard, buffer);
}

ScriptedSpeaker::Reply ScriptedSpeaker::answer(const Request &request)
{
    if (request.method != "POST")
        return Reply::raw(404, "Not Found");
    if (request.action.isEmpty())
        return Reply::fault(401, QStringLiteral("Invalid Action"));
    if (auto it = m_scripts.constFind(request.action); it != m_scripts.cend())
        return (*it)(request);
    return builtIn(request);
}

ScriptedSpeaker::Reply ScriptedSpeaker::builtIn(const Request &request)
{
    const QString &action = request.action;
    if (action == QLatin1String("SetAVTransportURI")) {
        m_uri = request.argument(QStringLiteral("CurrentURI"));
        m_metadata = request.argument(QStringLiteral("CurrentURIMetaData"));
        m_transportState = QStringLiteral("STOPPED");
        m_position = QStringLiteral("0:00:00");
    } else if (action == QLatin1String("Play")) {
        m_transportState = QStringLiteral("PLAYING");
    } else if (action == QLatin1String("Pause")) {
        m_transportState = QStringLiteral("PAUSED_PLAYBACK");
    } else if (action == QLatin1String("Stop")) {
        m_transportState = QStringLiteral("STOPPED");
    } else if (action == QLatin1String("Seek")) {
        m_position = request.argument(QStringLiteral("Target"));
    } else if (action == QLatin1String("SetVolume")) {
        m_volume = request.argument(QStringLiteral("DesiredVolume")).toInt();
    } else if (action == QLatin1String("GetVolume")) {
        return Reply::result({{QStringLiteral("CurrentVolume"), QString::number(m_volume)}});
    } else if (action == QLatin1String("GetTransportInfo")) {
        return Reply::result({{QStringLiteral("CurrentTransportState"), m_transportState},
                              {QStringLiteral("CurrentTransportStatus"), QStringLiteral("OK")},
                              {QStringLiteral("CurrentSpeed"), QStringLiteral("1")}});
    } else if (action == QLatin1String("GetPositionInfo")) {
        return Reply::result({{QStringLiteral("Track"), QStringLiteral("1")},
                              {QStringLiteral("TrackDuration"), QStringLiteral("0:00:00")},
                              {QStringLiteral("TrackMetaData"), m_metadata.isEmpty() ? QStringLiteral("NOT_IMPLEMENTED") : m_metadata},
                              {QStringLiteral("TrackURI"), m_uri},
                              {QStringLiteral("RelTime"), m_position},
                              {QStringLiteral("AbsTime"), QStringLiteral("NOT_IMPLEMENTED")}});
    } else if (action == QLatin1String("GetZoneGroupState")) {
        if (m_zoneGroupState.isNull())
            return Reply::fault(501, QStringLiteral("Action Failed"));
        return Reply::result({{QStringLiteral("ZoneGroupState"), QString::fromUtf8(m_zoneGroupState)}});
    }
    return Reply::result();
}

void ScriptedSpeaker::send(QTcpSocket *socket, const Request &request, const Reply &reply)
{
    switch (reply.kind) {
    case Reply::Kind::Stall:
        return;
    case Reply::Kind::Drop:
        socket->abort();
        return;
    case Reply::Kind::Wire:
        socket->write(reply.body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    default:
        break;
    }
    const QByteArray body = reply.kind == Reply::Kind::Result
                                ? resultEnvelope(request.serviceUrn, request.action, reply.results)
                                : reply.body;
    const qsizetype announced = body.size() + reply.missingBytes;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                     + (reply.reason.isEmpty() ? reasonFor(reply.status) : reply.reason) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    out += "Server: Linux UPnP/1.0 Sonos/83.1-61210 (ZPS1)\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += body;
    socket->write(out);
    if (reply.kind == Reply::Kind::Truncated) {
        socket->flush();
        socket->disconnectFromHost();
    }
}

QByteArray zoneGroupStatePayload(const QList<ZoneGroupSpec> &groups)
{
    auto member = [](const ZoneMemberSpec &m, const char *element) {
        QString out = QStringLiteral("<%1 UUID=\"%2\" Location=\"http://%3:1400/xml/device_description.xml\" ZoneName=\"%4\"")
                          .arg(QLatin1String(element), escape(m.uuid), m.ip, escape(m.zoneName));
        out += QStringLiteral(" BootSeq=\"42\" MicEnabled=\"0\" VoiceConfigState=\"0\"");
        if (m.invisible)
            out += QStringLiteral(" Invisible=\"1\"");
        if (m.zoneBridge)
            out += QStringLiteral(" IsZoneBridge=\"1\"");
        if (!m.channelMapSet.isEmpty())
            out += QStringLiteral(" ChannelMapSet=\"%1\"").arg(escape(m.channelMapSet));
        if (!m.htSatChanMapSet.isEmpty())
            out += QStringLiteral(" HTSatChanMapSet=\"%1\"").arg(escape(m.htSatChanMapSet));
        return out;
    };
    QString out = QStringLiteral("<ZoneGroupState><ZoneGroups>");
    for (const ZoneGroupSpec &group : groups) {
        out += QStringLiteral("<ZoneGroup Coordinator=\"%1\" ID=\"%2\">").arg(escape(group.coordinator), escape(group.id));
        for (const ZoneMemberSpec &m : group.members) {
            out += member(m, "ZoneGroupMember");
            if (m.satellites.isEmpty()) {
                out += QStringLiteral("/>");
                continue;
            }
            out += QLatin1Char('>');
            for (const ZoneMemberSpec &s : m.satellites)
                out += member(s, "Satellite") + QStringLiteral("/>");
            out += QStringLiteral("</ZoneGroupMember>");
        }
        out += QStringLiteral("</ZoneGroup>");
    }
    out += QStringLiteral("</ZoneGroups><VanishedDevices/></ZoneGroupState>");
    return out.toUtf8();
}

} // namespace wavelorn::testing
