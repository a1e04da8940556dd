/*
 * Turns the XML of a SOAP reply into a map of results, or that of a fault into an exception. Both
 * decoders work on the bytes alone and need no speaker or connection. Replies that lack the
 * expected structure end in UnknownKoruException, which is given the raw XML.
 */
#include "exceptions.h"
#include "service.h"
#include "xml.h"

// Decoding of SOAP replies and faults, kept apart from sending so that it can be fuzzed alone.

namespace koru {

const QHash<int, QString> &Service::upnpErrors()
{
    static const QHash<int, QString> table{
        {400, QStringLiteral("Bad Request")},
        {401, QStringLiteral("Invalid Action")},
        {402, QStringLiteral("Invalid Args")},
        {404, QStringLiteral("Invalid Var")},
        {412, QStringLiteral("Precondition Failed")},
        {501, QStringLiteral("Action Failed")},
        {600, QStringLiteral("Argument Value Invalid")},
        {601, QStringLiteral("Argument Value Out of Range")},
        {602, QStringLiteral("Optional Action Not Implemented")},
        {603, QStringLiteral("Out Of Memory")},
        {604, QStringLiteral("Human Intervention Required")},
        {605, QStringLiteral("String Argument Too Long")},
        {606, QStringLiteral("Action Not Authorized")},
        {607, QStringLiteral("Signature Failure")},
        {608, QStringLiteral("Signature Missing")},
        {609, QStringLiteral("Not Encrypted")},
        {610, QStringLiteral("Invalid Sequence")},
        {611, QStringLiteral("Invalid Control URL")},
        {612, QStringLiteral("No Such Session")},
    };
    return table;
}

Results Service::unwrapArguments(const QByteArray &xml)
{
    // The reply is parsed as received first; only when that fails is it converted to text,
    // stripped of characters XML does not allow and parsed again.
    XmlParseResult parsed = parseXml(xml);
    if (!parsed.root)
        parsed = parseXml(stripInvalidXmlCharacters(QString::fromUtf8(xml)));
    if (!parsed.root)
        throw UnknownKoruException(xml);
    const XmlElement *body = parsed.root->find(u"Body");
    // The children check also guards the front() call below, which is undefined on an empty list.
    if (!body || body->children.empty())
        throw UnknownKoruException(xml);
    Results results;
    // Local names drop the namespace prefix. If two children share a name, the later one replaces
    // the earlier, and a response element without children gives an empty map.
    for (const XmlElement &arg : body->children.front().children)
        results.insert(arg.localName, arg.innerText());
    return results;
}

void Service::handleUpnpError(const QByteArray &xml)
{
    const XmlParseResult parsed = parseXml(xml);
    // Each step passes a missing element on as null, so a gap anywhere between the root and
    // errorCode is caught by the single check below.
    const XmlElement *fault = parsed.root ? parsed.root->find(u"Fault") : nullptr;
    const XmlElement *detail = fault ? fault->child(u"detail") : nullptr;
    const XmlElement *upnpError = detail ? detail->child(u"UPnPError") : nullptr;
    const XmlElement *code = upnpError ? upnpError->child(u"errorCode") : nullptr;
    if (!code)
        throw UnknownKoruException(xml);
    const XmlElement *description = upnpError->child(u"errorDescription");
    bool ok = false;
    int errorCode = code->innerText().trimmed().toInt(&ok);
    // A code that is not a number becomes 0, which the table does not contain, so the message
    // falls back to the reply's own description.
    if (!ok)
        errorCode = 0;
    const QString text = description ? description->innerText() : QString();
    // The table's text wins over the description: 402 gives "Invalid Args" whatever the speaker
    // wrote, while 701 gives the description, or an empty message if there is none. The
    // description is also passed on separately.
    const QString message = upnpErrors().value(errorCode, text);
    throw KoruUPnPException(message, errorCode, text);
}

} // namespace koru
