#pragma once

#include <QJsonObject>
#include <QStringList>

#include <optional>

// Editing the client configuration document by paths of keys ("version.minimum").
namespace wavelorn::configdoc {

// Writes the value at the path, creating missing objects; none removes the entry and every
// object that becomes empty, from the innermost outwards.
void setDocPath(QJsonObject &doc, const QStringList &path, const std::optional<QJsonValue> &value);
QJsonValue valueAt(const QJsonObject &doc, const QStringList &path);

// What a form field writes: trimmed text, "" removes.
std::optional<QJsonValue> textValue(const QString &text);
// A number when the trimmed text parses as one, else the text itself (clients then ignore it).
std::optional<QJsonValue> numberValue(const QString &text);
// "a, b,,c" -> ["a", "b", "c"]; no parts removes.
std::optional<QJsonValue> idListValue(const QString &text);
// A field's text for the value at its path.
QString fieldText(const QJsonValue &value);

// The raw tab's text as a document; raises FormatError ("top level must be an object").
QJsonObject parseRaw(const QString &text);
QString prettyText(const QJsonObject &doc);

} // namespace wavelorn::configdoc
