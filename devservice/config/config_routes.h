#pragma once

#include <QJsonObject>

#include <QString>

namespace wavelorn::devservice {

class ClientConfigStore;
class Router;

// GET /api/config: the document an administrator saved, else the editable JSON file, read on every
// request so that edits show at once.
void addConfigRoutes(Router &router, const QString &configPath, ClientConfigStore &saved);
// The file's document (the built-in one without a path); ApiError(500) when it is unreadable.
QJsonObject configFileDocument(const QString &configPath);

} // namespace wavelorn::devservice
