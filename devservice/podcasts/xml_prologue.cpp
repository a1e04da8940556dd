/*
 * Steps a reader over the XML declaration, comments and processing instructions and leaves it on
 * the root's start tag, so that the caller can check the name and go on to the children.
 */
#include "podcasts/xml_prologue.h"

namespace wavelorn::devservice {

bool enterRootElement(QXmlStreamReader &xml, std::string &error)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            error = "documents with a DTD or entity declarations are refused";
            return false;
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::Invalid:
            error = xmlErrorText(xml);
            return false;
        default:
            break;
        }
    }
    // Reached when the reader was already at its end or had failed before the call.
    error = xml.hasError() ? xmlErrorText(xml) : std::string("the document is empty");
    return false;
}

std::string xmlErrorText(const QXmlStreamReader &xml)
{
    return "not well-formed XML: " + xml.errorString().toStdString() + " (line " + std::to_string(xml.lineNumber()) + ")";
}

} // namespace wavelorn::devservice
