/*
 * Parses XML into a tree of XmlElement values under set limits, and offers lookups in that tree as
 * well as escaping and cleaning of text. Both parseXml() overloads check the size and then pass a
 * reader to parse(), which keeps the open elements on a stack and moves each one into its parent
 * when it closes. Lookups return pointers into the tree, so the tree must outlive them and stay
 * unchanged. Parsing does not clean its input; a caller that needs stripInvalidXmlCharacters() has
 * to call it first.
 */
#include "xml.h"

#include <QXmlStreamReader>

namespace koru {

QString escapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // One pass over the input, so the ampersands written here are not escaped again. Text that is
    // already escaped does get escaped a second time.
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

// Looks at direct children only. A null ns matches whatever namespace the child has, while an
// empty but non-null one matches only elements without a namespace.
const XmlElement *XmlElement::child(QStringView name, QStringView ns) const
{
    for (const XmlElement &c : children)
        if (c.localName == name && (ns.isNull() || c.namespaceUri == ns))
            return &c;
    return nullptr;
}

const XmlElement *XmlElement::find(QStringView name) const
{
    if (localName == name)
        return this;
    for (const XmlElement &c : children)
        if (const XmlElement *found = c.find(name))
            return found;
    return nullptr;
}

QString XmlElement::innerText() const
{
    QString out;
    size_t t = 0;
    // Runs one step past the last child to pick up the text after it. For text a, a child holding
    // c, then text d, the pieces are (0, a) and (1, d) and the result is acd. This relies on texts
    // being in ascending order of their numbers.
    for (int i = 0; i <= int(children.size()); ++i) {
        while (t < texts.size() && texts[t].first == i)
            out += texts[t++].second;
        if (i < int(children.size()))
            out += children[size_t(i)].innerText();
    }
    return out;
}

std::optional<QString> XmlElement::attribute(QStringView name) const
{
    // Compares the name as written, prefix included. A present but empty attribute gives an empty
    // string, not nullopt.
    for (const QXmlStreamAttribute &a : attributes)
        if (a.qualifiedName() == name)
            return a.value().toString();
    return std::nullopt;
}

namespace {

XmlParseResult parse(QXmlStreamReader &reader, const XmlLimits &limits)
{
    XmlParseResult result;
    std::vector<XmlElement> stack;
    int elements = 0;
    // The root may already be set when an error turns up, for example with junk after its end tag,
    // so it is dropped here. A result never carries both a root and an error.
    auto fail = [&](const QString &error) {
        result.root.reset();
        result.error = error;
        return result;
    };
    // atEnd() also becomes true on malformed input, so the loop needs no error case; the check
    // after it tells a full read from a broken one.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::StartElement: {
            if (++elements > limits.maxElements)
                return fail(QStringLiteral("more than %1 elements").arg(limits.maxElements));
            // The stack holds the open ancestors, so with a limit of 64 the 64th level passes and
            // the 65th fails. The limit also bounds the recursion in find() and innerText().
            if (int(stack.size()) >= limits.maxDepth)
                return fail(QStringLiteral("nested deeper than %1").arg(limits.maxDepth));
            XmlElement e;
            e.namespaceUri = reader.namespaceUri().toString();
            e.localName = reader.name().toString();
            e.qualifiedName = reader.qualifiedName().toString();
            e.attributes = reader.attributes();
            stack.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::EndElement: {
            // The reader reports an end only for a matching start, so the stack cannot be empty
            // here.
            XmlElement done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                result.root = std::move(done);
            else
                stack.back().children.push_back(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                XmlElement &top = stack.back();
                const int at = int(top.children.size());
                // A comment or CDATA section can split one run of text into several tokens; they
                // are joined as long as no child element came between them.
                if (!top.texts.empty() && top.texts.back().first == at)
                    top.texts.back().second += reader.text();
                else
                    top.texts.emplace_back(at, reader.text().toString());
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    if (!result.root)
        return fail(QStringLiteral("no root element"));
    return result;
}

} // namespace

XmlParseResult parseXml(const QByteArray &document, const XmlLimits &limits)
{
    if (document.size() > limits.maxBytes)
        return {std::nullopt, QStringLiteral("document larger than %1 bytes").arg(limits.maxBytes)};
    QXmlStreamReader reader(document);
    return parse(reader, limits);
}

XmlParseResult parseXml(const QString &document, const XmlLimits &limits)
{
    // Counts UTF-16 units here, not bytes, against the same limit. A document of exactly that size
    // still passes.
    if (document.size() > limits.maxBytes)
        return {std::nullopt, QStringLiteral("document larger than %1 characters").arg(limits.maxBytes)};
    QXmlStreamReader reader(document);
    return parse(reader, limits);
}

QString stripInvalidXmlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // A valid pair is copied whole and its second half skipped, so a surrogate that reaches
        // the test below is a lone one.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
            continue;
        }
        const bool drop = (c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F)
                          || (c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F) || QChar::isSurrogate(c)
                          || (c >= 0xFDD0 && c <= 0xFDDF) || c == 0xFFFE || c == 0xFFFF;
        if (!drop)
            out += QChar(c);
    }
    return out;
}

} // namespace koru
