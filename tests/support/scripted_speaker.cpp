/*
 * Plays a UPnP speaker that takes SOAP calls over a ScriptedHttpPeer. onRequest() reads the
 * service and action from the SOAPACTION header, records the call and asks answer() for a reply,
 * which onWire() turns into an HTTP answer. A script for the action goes first; otherwise
 * builtIn() replies from a small playback state that earlier calls have changed. The envelope
 * functions build the SOAP bodies, and zoneGroupStatePayload() writes a topology document from
 * group descriptions.
 */
#include "scripted_speaker.h"

#include <QXmlStreamReader>

namespace wavelorn::testing {

namespace {

// Works in one pass, so the '&' of an inserted entity is not escaped again: "R&B" becomes
// "R&amp;B".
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

} // namespace

// HTTP field names ignore case. The first of repeated fields wins, and a missing one gives an
// empty value.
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
        // name() leaves out the namespace prefix, so prefixed elements match as well. The text
        // comes back unescaped, so metadata sent as escaped XML is plain XML again. Malformed XML
        // also ends the loop, and the result is then a null string.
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
    // SOAP 1.1 over HTTP sends faults with status 500. The envelope needs nothing from the
    // request, so it is built here and sent as a raw body.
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
    // Built as a raw reply first to fill in status and content type; then the kind is changed so
    // that onWire() announces more bytes than it sends.
    Reply r = raw(200, std::move(body), "text/xml; charset=\"utf-8\"");
    r.kind = Kind::Truncated;
    r.missingBytes = missingBytes;
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::wire(QByteArray bytes)
{
    Reply r;
    r.kind = Kind::Wire;
    // The body here is the whole response, status line and headers included, since onWire() adds
    // nothing to it.
    r.body = std::move(bytes);
    return r;
}

ScriptedSpeaker::Reply ScriptedSpeaker::Reply::delayed(int ms) const
{
    // Changes a copy, so it can be chained onto any reply, as in fault(...).delayed(200), and the
    // original keeps its own delay. The waiting itself is done by ScriptedHttpPeer.
    Reply r = *this;
    r.delayMs = ms;
    return r;
}

QByteArray ScriptedSpeaker::resultEnvelope(const QString &serviceUrn, const QString &action, const Fields &results)
{
    QString args;
    // Values are escaped, but names go in as they are and must be valid element names. Both are
    // filled in by one arg() call, so a "%1" inside a value is left alone.
    for (const auto &[name, value] : results)
        args += QStringLiteral("<%1>%2</%1>").arg(name, escape(value));
    // The response element is named after the action: GetVolume gives u:GetVolumeResponse, in the
    // namespace of the service that was called.
    return QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                          " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
                          "<u:%1Response xmlns:u=\"%2\">%3</u:%1Response></s:Body></s:Envelope>")
        .arg(action, serviceUrn, args)
        .toUtf8();
}

QByteArray ScriptedSpeaker::faultEnvelope(int errorCode, const QString &description)
{
    QString detail = QStringLiteral("<errorCode>%1</errorCode>").arg(errorCode);
    // With an empty description the element is left out altogether, so a client can be tested with
    // the bare error code.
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
    // The speaker sets no routes on the peer, so the fallback receives every request, whatever its
    // path.
    m_http.fallback([this](const ScriptedHttpPeer::Request &http) { return onRequest(http); });
}

ScriptedSpeaker::~ScriptedSpeaker()
{
    close();
}

bool ScriptedSpeaker::listen(const QHostAddress &address, quint16 port)
{
    return m_http.listen(address, port);
}

void ScriptedSpeaker::close()
{
    // Only the connections and the listening end. Scripts, recorded requests and playback state
    // stay, so listen() can bring the same speaker back.
    m_http.stop();
}

void ScriptedSpeaker::script(const QString &action, Reply reply)
{
    // The fixed reply is wrapped in a handler so that answer() has one kind of script to call. A
    // newer script for an action takes precedence over an older one.
    m_scripts.insert(action, [reply](const Request &) { return reply; });
}

void ScriptedSpeaker::script(const QString &action, Handler handler)
{
    m_scripts.insert(action, std::move(handler));
}

void ScriptedSpeaker::unscript(const QString &action)
{
    // The action falls back to its built-in behaviour.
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

ScriptedHttpPeer::Reply ScriptedSpeaker::onRequest(const ScriptedHttpPeer::Request &http)
{
    Request request;
    request.method = http.method;
    // Takes the target as sent, so unlike the peer's own path it includes any query.
    request.path = http.target;
    request.head = http.head;
    request.headers = http.rawHeaders();
    request.body = http.body;
    QByteArray soapAction = request.header("SOAPACTION");
    // The header value is normally quoted. The size check keeps a lone quote, which both starts
    // and ends the text, from being cut to a negative length.
    if (soapAction.size() >= 2 && soapAction.startsWith('"') && soapAction.endsWith('"'))
        soapAction = soapAction.mid(1, soapAction.size() - 2);
    // "urn:schemas-upnp-org:service:AVTransport:1#Play" splits into the service before the '#' and
    // the action "Play". Without a '#' both stay empty, and a POST then gets the 401 fault.
    const qsizetype hash = soapAction.indexOf('#');
    if (hash >= 0) {
        request.serviceUrn = QString::fromUtf8(soapAction.left(hash));
        request.action = QString::fromUtf8(soapAction.mid(hash + 1));
    }
    // Recorded before the reply is chosen, so stalled, dropped and faulted calls are listed too,
    // and a handler already sees its own call.
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    return onWire(request, answer(request));
}

ScriptedHttpPeer::Reply ScriptedSpeaker::onWire(const Request &request, const Reply &reply)
{
    using Wire = ScriptedHttpPeer::Reply;
    Wire out;
    switch (reply.kind) {
    case Reply::Kind::Stall:
        out = Wire::stall();
        break;
    case Reply::Kind::Drop:
        out = Wire::drop();
        break;
    case Reply::Kind::Wire:
        // The callback runs after this function has returned and the reply it refers to may be
        // gone, so it captures the bytes by value. The truncated case copies the reply for the
        // same reason.
        out = Wire::streamed([bytes = reply.body](ResponseWriter *writer) {
            writer->write(bytes);
            writer->close();
        });
        break;
    case Reply::Kind::Truncated:
        out = Wire::streamed([reply](ResponseWriter *writer) {
            HttpHeaders headers;
            headers.set("Content-Type", reply.contentType);
            // A body of 100 bytes with 20 missing is announced as 120, so the client sees the
            // connection close 20 bytes early.
            headers.set("Content-Length", QByteArray::number(reply.body.size() + reply.missingBytes));
            writer->writeHead(reply.status, headers);
            writer->write(reply.body);
            writer->close();
        });
        break;
    case Reply::Kind::Result:
    case Reply::Kind::Raw:
        // A result can only be rendered here, because its envelope repeats the service and action
        // of the request.
        out = Wire::text(reply.status,
                         reply.kind == Reply::Kind::Result
                             ? resultEnvelope(request.serviceUrn, request.action, reply.results)
                             : reply.body,
                         reply.contentType);
        // Set for result and raw replies only; truncated and wire replies go out without it.
        out.headers.set("Server", "Linux UPnP/1.0 Sonos/83.1-61210 (ZPS1)");
        break;
    }
    // Applied after the switch so that every kind can be delayed, even a stall or a drop.
    out.delayMs = reply.delayMs;
    return out;
}

ScriptedSpeaker::Reply ScriptedSpeaker::answer(const Request &request)
{
    // Comes before the scripts, so a GET never reaches a handler.
    if (request.method != "POST")
        return Reply::raw(404, "Not Found");
    if (request.action.isEmpty())
        return Reply::fault(401, QStringLiteral("Invalid Action"));
    // A script replaces the built-in behaviour entirely, state change included: after a scripted
    // Play, GetTransportInfo still reports the earlier state.
    if (auto it = m_scripts.constFind(request.action); it != m_scripts.cend())
        return (*it)(request);
    return builtIn(request);
}

ScriptedSpeaker::Reply ScriptedSpeaker::builtIn(const Request &request)
{
    const QString &action = request.action;
    if (action == QLatin1String("SetAVTransportURI")) {
        // A new source also stops playback and returns to the start, so a client has to send Play
        // again.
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
        // The target text is stored unparsed and comes back as RelTime. No clock moves it while
        // PLAYING; it changes only by Seek or a new source.
        m_position = request.argument(QStringLiteral("Target"));
    } else if (action == QLatin1String("SetVolume")) {
        // A missing or non-numeric volume reads as 0.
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
        // Null means that no topology was given and leads to a fault, while an empty but non-null
        // value is returned as an empty state.
        if (m_zoneGroupState.isNull())
            return Reply::fault(501, QStringLiteral("Action Failed"));
        return Reply::result({{QStringLiteral("ZoneGroupState"), QString::fromUtf8(m_zoneGroupState)}});
    }
    // Actions that only change state end here, and so do unknown ones: they succeed with no result
    // fields.
    return Reply::result();
}

QByteArray zoneGroupStatePayload(const QList<ZoneGroupSpec> &groups)
{
    // Writes an element up to its last attribute but leaves the tag open, so the caller can either
    // close it at once or put satellites inside. Members and satellites share these attributes.
    auto member = [](const ZoneMemberSpec &m, const char *element) {
        QString out = QStringLiteral("<%1 UUID=\"%2\" Location=\"http://%3:1400/xml/device_description.xml\" ZoneName=\"%4\"")
                          .arg(QLatin1String(element), escape(m.uuid), m.ip, escape(m.zoneName));
        out += QStringLiteral(" BootSeq=\"42\" MicEnabled=\"0\" VoiceConfigState=\"0\"");
        if (m.invisible)
            out += QStringLiteral(" Invisible=\"1\"");
        if (m.zoneBridge)
            out += QStringLiteral(" IsZoneBridge=\"1\"");
        // The channel maps appear only when given, so a plain member has no empty attributes.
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
            // A member without satellites closes itself; otherwise its satellites are nested and
            // it needs an end tag. Nesting is one level deep: satellites of a satellite are not
            // written.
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
    // This is plain XML. When it is sent as the ZoneGroupState field, resultEnvelope() escapes it
    // once more, so it travels as text inside the SOAP body.
    return out.toUtf8();
}

} // namespace wavelorn::testing
