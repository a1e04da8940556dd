/*
 * Turns an action and its arguments into a SOAP request, posts it to the speaker and decodes the
 * reply. buildCommand() only formats, so a request can be examined without sending it.
 * sendCommand() logs a shortened form of the call, awaits the POST and then picks the decoder by
 * HTTP status. Failures reach the caller as exceptions after being logged once here.
 */
#include "service.h"

#include "exceptions.h"
#include "http_post.h"
#include "koru.h"
#include "koru_logging.h"
#include "xml.h"

#include <QRegularExpression>

namespace koru {

Service::Service(Koru &koru, QString serviceType, QString controlUrl, HeaderList extraHeaders)
    : m_koru(koru), m_serviceType(std::move(serviceType)), m_controlUrl(std::move(controlUrl)),
      m_extraHeaders(std::move(extraHeaders))
{
    // For example, the service type "AlarmClock" gets "/AlarmClock/Control".
    if (m_controlUrl.isEmpty())
        m_controlUrl = QStringLiteral("/%1/Control").arg(m_serviceType);
}

QString Service::baseUrl() const
{
    return m_koru.baseUrl();
}

Service::Command Service::buildCommand(const QString &action, const Arguments &args) const
{
    const QString serviceUrn = QStringLiteral("urn:schemas-upnp-org:service:%1:%2").arg(m_serviceType).arg(version());
    QString arguments;
    // Only the value is escaped; the name goes in as it is and must be a valid element name. Both
    // are passed to one arg() call, since with chained calls a "%2" inside the first text would
    // itself be replaced.
    for (const auto &[name, value] : args)
        arguments += QStringLiteral("<%1>%2</%1>").arg(name, escapeXml(value));
    const QString body = QStringLiteral("<?xml version=\"1.0\"?>"
                                        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                                        " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                                        "<s:Body><u:%1 xmlns:u=\"%2\">%3</u:%1></s:Body></s:Envelope>")
                             .arg(action, serviceUrn, arguments);
    Command command;
    command.body = body.toUtf8();
    command.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=\"utf-8\"")});
    // The header value includes the quotes, as in
    // "urn:schemas-upnp-org:service:AlarmClock:1#ListAlarms".
    command.headers.append({QByteArrayLiteral("SOAPACTION"), '"' + (serviceUrn + QLatin1Char('#') + action).toUtf8() + '"'});
    command.headers.append(m_extraHeaders);
    return command;
}

namespace {

// Debug lines must not carry credentials that a URI's query may hold.
QString loggable(const QString &value)
{
    // Matches from a question mark up to white space, "<" or a double quote, so "track?id=5 next"
    // is logged as "track?… next" and the text after the query survives.
    static const QRegularExpression query(QStringLiteral("\\?[^\\s<\"]*"));
    QString out = value;
    out.replace(query, QStringLiteral("?…"));
    if (out.size() > 300)
        out = out.left(300) + QStringLiteral("…");
    return out;
}

} // namespace

QCoro::Task<Results> Service::sendCommand(QString action, Arguments args) const
{
    // The action and arguments are taken by value because the coroutine suspends during the POST;
    // references could outlive the caller's objects. The service itself must stay alive until the
    // task ends.
    const Command command = buildCommand(action, args);
    QStringList shown;
    for (const auto &[name, value] : args)
        shown << name + QLatin1Char('=') + loggable(value);
    qCDebug(lcKoru).noquote() << QStringLiteral("%1 %2 %3(%4)")
                                     .arg(m_koru.ipAddress(), m_serviceType, action, shown.join(QLatin1String(", ")));
    const QUrl url(baseUrl() + m_controlUrl);
    try {
        const HttpReply reply =
            co_await httpPost(url, command.headers, command.body, Milliseconds(timeLimitMs), maxReplyBytes);
        if (reply.status == 200)
            co_return unwrapArguments(reply.body);
        // Status 500 is how SOAP reports a fault. handleUpnpError() does not return, so the
        // HttpError below is for statuses other than 200 and 500.
        if (reply.status == 500)
            handleUpnpError(reply.body);
        throw HttpError(reply.status,
                        QStringLiteral("HTTP %1: %2").arg(reply.status).arg(QString::fromUtf8(reply.reasonPhrase)),
                        url);
    } catch (const std::exception &error) {
        qCWarning(lcKoru).noquote() << QStringLiteral("Error sending command %1: %2")
                                           .arg(action, loggable(QString::fromUtf8(error.what())));
        // Rethrows the original exception with its own type, so callers can still catch
        // KoruUPnPException or HttpError separately.
        throw;
    }
}

} // namespace koru
