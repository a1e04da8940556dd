/*
 * Reads UPnP control calls and writes their answers as SOAP XML. parseSoapRequest takes the
 * service and action from the SOAPACTION header, then walks the body to check that it calls the
 * same action and to collect the arguments. resultEnvelope and faultEnvelope fill fixed templates
 * and pass values and descriptions through escapeXml.
 */
#include "soap.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace wavelorn::devspeaker {

// Quotes are escaped too, so the result also fits inside an attribute. Text that is already
// escaped is escaped once more, as XML carried inside an argument needs: &lt; becomes &amp;lt;.
QString escapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size());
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

std::optional<SoapRequest> parseSoapRequest(const QByteArray &soapActionHeader, const QByteArray &body, QString &error)
{
    // The quotes are optional and only version 1 of a service matches. For AVTransport:1#Play the
    // captures are the whole URN, "AVTransport" and "Play".
    static const QRegularExpression header(
        QStringLiteral("^\"?(urn:schemas-upnp-org:service:([A-Za-z]+):1)#([A-Za-z]+)\"?$"));
    const auto match = header.match(QString::fromLatin1(soapActionHeader.trimmed()));
    if (!match.hasMatch()) {
        error = QStringLiteral("no usable SOAPACTION header");
        return std::nullopt;
    }
    SoapRequest request;
    request.serviceUrn = match.captured(1);
    request.service = match.captured(2);
    request.action = match.captured(3);

    QXmlStreamReader reader(body);
    // Counts the open elements. In a usual message the Envelope is at 1, Body at 2, the action at
    // 3 and its arguments at 4, which is why the tests below use bodyDepth + 1 and + 2.
    int depth = 0;
    int bodyDepth = -1;
    bool inAction = false;
    bool sawAction = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // SOAP messages may not carry a DTD. Refusing it also keeps self-declared entities out of
        // the arguments.
        if (token == QXmlStreamReader::DTD) {
            error = QStringLiteral("document type declarations are not accepted");
            return std::nullopt;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // name() leaves out the namespace prefix, so s:Body and SOAP-ENV:Body both match.
            if (bodyDepth < 0 && reader.name() == QLatin1String("Body")) {
                bodyDepth = depth;
            } else if (bodyDepth >= 0 && depth == bodyDepth + 1 && !sawAction) {
                // The speaker picks the action by the header alone, so a body that names another
                // one is refused.
                if (reader.name() != request.action) {
                    error = QStringLiteral("the body calls %1, the header %2").arg(reader.name(), request.action);
                    return std::nullopt;
                }
                inAction = sawAction = true;
            } else if (inAction && depth == bodyDepth + 2) {
                // The name is copied first because readElementText() moves the reader past the
                // element. A repeated argument replaces the earlier one.
                const QString name = reader.name().toString();
                request.args.insert(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth; // readElementText consumed the end element
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // sawAction stays true, so a second element in the Body is skipped and adds no
            // arguments.
            if (inAction && depth == bodyDepth + 1)
                inAction = false;
            --depth;
        }
    }
    // atEnd() is also true after a parse error, so leaving the loop does not yet mean the document
    // was complete.
    if (reader.hasError()) {
        error = QStringLiteral("not well-formed XML: %1").arg(reader.errorString());
        return std::nullopt;
    }
    if (!sawAction) {
        error = QStringLiteral("no action element in the SOAP body");
        return std::nullopt;
    }
    return request;
}

// Only the values are escaped; serviceUrn, action and the field names go in as they are and must
// already be fit for XML.
QByteArray resultEnvelope(const QString &serviceUrn, const QString &action, const Fields &results)
{
    QString args;
    for (const auto &[name, value] : results)
        args += QStringLiteral("<%1>%2</%1>").arg(name, escapeXml(value));
    // One arg() call with several strings replaces the placeholders in a single pass, so a "%20"
    // inside a URL in args is not taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                          " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
                          "<u:%1Response xmlns:u=\"%2\">%3</u:%1Response></s:Body></s:Envelope>")
        .arg(action, serviceUrn, args)
        .toUtf8();
}

QByteArray faultEnvelope(int errorCode, const QString &description)
{
    // The UPnP code, such as 701, goes into the detail element; faultcode and faultstring are the
    // same for each fault.
    QString detail = QStringLiteral("<errorCode>%1</errorCode>").arg(errorCode);
    if (!description.isEmpty())
        detail += QStringLiteral("<errorDescription>%1</errorDescription>").arg(escapeXml(description));
    return QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                          " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><s:Fault>"
                          "<faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                          "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\">%1</UPnPError>"
                          "</detail></s:Fault></s:Body></s:Envelope>")
        .arg(detail)
        .toUtf8();
}

} // namespace wavelorn::devspeaker
