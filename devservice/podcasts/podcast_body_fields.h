#pragma once

#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>

namespace wavelorn::devservice {

// Fields of the podcast routes' JSON bodies, checked: a missing or malformed one is a 400 that
// names it.
std::int64_t bodyWholeNumber(const QJsonObject &body, const char *name);
// Absent or null: nullopt.
std::optional<std::int64_t> bodyOptionalWholeNumber(const QJsonObject &body, const char *name);
bool bodyFlag(const QJsonObject &body, const char *name);
// A text of 1 to maxChars characters without control characters.
std::string bodyText(const QJsonObject &body, const char *name, qsizetype maxChars);
// Absent or null: "".
std::string bodyOptionalText(const QJsonObject &body, const char *name, qsizetype maxChars);
QJsonObject bodyObject(const QJsonObject &body, const char *name);

} // namespace wavelorn::devservice
