#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>

namespace wavelorn::devservice {

// Why the clients could not use this configuration document, or nullopt when they can. Mirrors
// the client's reading: a newer schema is ignored whole, and a known field of the wrong form
// would silently fall back to its default, so both are refused here with the field named.
// Unknown keys are the service's own (such as "overrides") and pass.
std::optional<std::string> configDocumentProblem(const QJsonObject &document);

// Version texts as the clients compare them: one to four groups of digits.
bool isVersionText(const QString &text);
// <0, 0 or >0; a missing part counts as 0.
int compareVersions(const QString &a, const QString &b);

} // namespace wavelorn::devservice
