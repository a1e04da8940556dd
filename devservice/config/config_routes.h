#pragma once

#include <QString>

namespace wavelorn::devservice {

class Router;

// GET /api/config: the client configuration document, read from an editable JSON file on every
// request so that edits show at once.
void addConfigRoutes(Router &router, const QString &configPath);

} // namespace wavelorn::devservice
