#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <optional>

// The administration answers' reading rules: lenient, a field of the wrong type reads as its
// default instead of failing the record.
namespace wavelorn::adminjson {

// A number or a numeric text; 0 when neither.
qint64 integer(const QJsonValue &value);
QString text(const QJsonValue &value, const QString &fallback = QString());
// Absent and null are none; a text is itself, anything else its JSON text.
std::optional<QString> anyText(const QJsonValue &value);
// A text or none (other types are none).
std::optional<QString> optionalText(const QJsonValue &value);
std::optional<QDateTime> time(const QJsonValue &value);
std::optional<bool> optionalBool(const QJsonValue &value);
QStringList textList(const QJsonValue &value);

} // namespace wavelorn::adminjson
