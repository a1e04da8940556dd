#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include <optional>
#include <vector>

namespace koru {

// Escapes &, <, >, " and ' (in this order) for element text and attribute values.
QString escapeXml(const QString &text);

// A parsed element: names, attributes, element children, and the text between them.
struct XmlElement
{
    QString namespaceUri;
    QString localName;
    QString qualifiedName;
    QXmlStreamAttributes attributes;
    std::vector<XmlElement> children;
    // Text pieces in document order, each with the number of element children before it.
    std::vector<std::pair<int, QString>> texts;

    // The first element child with this local name (and namespace, when one is given).
    const XmlElement *child(QStringView localName, QStringView namespaceUri = {}) const;
    // The first element of this subtree (itself included) with this local name, depth first.
    const XmlElement *find(QStringView localName) const;
    // All text of the subtree in document order.
    QString innerText() const;
    // The attribute's value, or nothing when absent.
    std::optional<QString> attribute(QStringView name) const;
};

// Devices on the network send these documents, so parsing is bounded: a DTD (and with it any
// entity declaration) is refused, and size, depth and element count are capped.
struct XmlLimits
{
    qsizetype maxBytes = 8 * 1024 * 1024;
    int maxDepth = 64;
    int maxElements = 100000;
};

struct XmlParseResult
{
    std::optional<XmlElement> root;
    QString error; // empty when root is set
};

XmlParseResult parseXml(const QByteArray &document, const XmlLimits &limits = {});
XmlParseResult parseXml(const QString &document, const XmlLimits &limits = {});

// Removes the characters XML 1.0 forbids (and the ones speakers are known to leak into values):
// C0 controls but tab, LF and CR; DEL and the C1 controls but U+0085; lone surrogates;
// U+FDD0..U+FDDF, U+FFFE and U+FFFF.
QString stripInvalidXmlCharacters(const QString &text);

} // namespace koru
