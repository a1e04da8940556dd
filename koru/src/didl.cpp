/*
 * Writes DIDL-Lite metadata by appending text to one string, with no XML writer behind it. Each
 * object becomes one item element with its title, class, resources and description, followed by
 * those extra fields that map to an element name. Values pass through escapeXml on their way in,
 * while element names are written as they are.
 */
#include "didl.h"

#include "xml.h"

namespace koru {

DidlObject::DidlObject(QString title, QString itemClass) : title(std::move(title)), m_itemClass(std::move(itemClass)) {}

namespace {

// Extra fields that have an element of their own, by field name.
QString elementForField(const QString &field)
{
    // An empty result means the field has no element, and toDidlString then leaves it out without
    // an error.
    if (field == QLatin1String("creator"))
        return QStringLiteral("dc:creator");
    if (field == QLatin1String("write_status"))
        return QStringLiteral("upnp:writeStatus");
    return {};
}

void appendElement(QString &out, const QString &name, const QString &text)
{
    out += QLatin1Char('<') + name + QLatin1Char('>') + escapeXml(text) + QLatin1String("</") + name + QLatin1Char('>');
}

} // namespace

// An empty list still gives the root element, just without items.
QString toDidlString(const QList<DidlObject> &objects)
{
    QString out = QStringLiteral(
        "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\""
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\""
        " xmlns:r=\"urn:schemas-rinconnetworks-com:metadata-1-0/\">");
    for (const DidlObject &object : objects) {
        // The three-argument form of arg fills all the markers in one pass, so an id that itself
        // contains "%2" isn't filled in again.
        out += QStringLiteral("<item id=\"%1\" parentID=\"%2\" restricted=\"%3\">")
                   .arg(escapeXml(object.itemId), escapeXml(object.parentId),
                        object.restricted ? QStringLiteral("true") : QStringLiteral("false"));
        appendElement(out, QStringLiteral("dc:title"), object.title);
        appendElement(out, QStringLiteral("upnp:class"), object.itemClass());
        for (const DidlResource &res : object.resources) {
            // The URI is appended after arg has run, so percent sequences in it such as "%20" are
            // never taken for place markers.
            out += QStringLiteral("<res protocolInfo=\"%1\">").arg(escapeXml(res.protocolInfo)) + escapeXml(res.uri)
                   + QLatin1String("</res>");
        }
        out += QStringLiteral("<desc id=\"cdudn\" nameSpace=\"urn:schemas-rinconnetworks-com:metadata-1-0/\">")
               + escapeXml(object.desc) + QLatin1String("</desc>");
        // The map iterates in key order, so creator comes before write_status whatever order they
        // were set in. A field that is present but empty still gets its element.
        for (auto it = object.extraFields().cbegin(); it != object.extraFields().cend(); ++it) {
            const QString element = elementForField(it.key());
            if (!element.isEmpty())
                appendElement(out, element, it.value());
        }
        out += QLatin1String("</item>");
    }
    out += QLatin1String("</DIDL-Lite>");
    return out;
}

} // namespace koru
