/*
 * Reads an OPML document as a stream and collects its feeds in document order, without building a
 * tree. The root element is checked first, then one loop walks all the rest. A refusal drops the
 * feeds gathered so far, so callers get the whole list or none.
 */
#include "podcasts/opml_parser.h"

#include "podcasts/xml_prologue.h"

namespace wavelorn::devservice {

std::optional<std::vector<OpmlFeed>> parseOpml(const QByteArray &bytes, int maxOutlines, std::string &error)
{
    QXmlStreamReader xml(bytes);
    if (!enterRootElement(xml, error))
        return std::nullopt;
    if (xml.name() != QLatin1String("opml")) {
        error = "not an OPML document (the document is <" + xml.name().toString().toStdString() + ">)";
        return std::nullopt;
    }
    std::vector<OpmlFeed> feeds;
    int outlines = 0;
    // Outlines nest (folders); every start element is looked at, whatever its depth.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("outline"))
            continue;
        // Folders count as well as feeds. With a limit of 2, the third outline ends the parse.
        if (++outlines > maxOutlines) {
            error = "the OPML file has more than " + std::to_string(maxOutlines) + " outlines";
            return std::nullopt;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString url = attributes.value(QLatin1String("xmlUrl")).toString().trimmed();
        // A folder has no address and is passed over, but the outlines inside it still come up in
        // later rounds.
        if (url.isEmpty())
            continue;
        QString title = attributes.value(QLatin1String("title")).toString();
        if (title.isEmpty())
            title = attributes.value(QLatin1String("text")).toString();
        feeds.push_back(OpmlFeed{url.left(4000).toStdString(), title.trimmed().left(1000).toStdString()});
    }
    // Malformed XML also ends the loop, so only this check tells a broken document from a finished
    // one.
    if (xml.hasError()) {
        error = xmlErrorText(xml);
        return std::nullopt;
    }
    return feeds;
}

} // namespace wavelorn::devservice
