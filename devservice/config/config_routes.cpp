/*
 * Serves the client configuration from the saved document when there is one, and otherwise parses
 * the file, or the built-in JSON, afresh for that request.
 */
#include "config/config_routes.h"

#include "config/client_config_store.h"

#include "core/data_files.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

#include <QFile>
#include <QJsonDocument>

namespace wavelorn::devservice {

namespace {

QByteArray readConfig(const QString &path)
{
    if (path.isEmpty()) {
        const auto builtIn = DataFiles::read(QStringLiteral("config.json"));
        if (!builtIn)
            throw ApiError(500, "no configuration document");
        return *builtIn;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ApiError(500, "configuration file cannot be read");
    return file.readAll();
}

} // namespace

QJsonObject configFileDocument(const QString &configPath)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readConfig(configPath), &error);
    // A top-level array parses without error, so isObject() is checked too: object() on it would
    // give an empty object, sent out with status 200.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiError(500, "configuration file is not a JSON object");
    return doc.object();
}

void addConfigRoutes(Router &router, const QString &configPath, ClientConfigStore &saved)
{
    // The path is copied into the handler but the store is held by reference, so it must outlive
    // the route.
    router.add("GET", "/api/config", [configPath, &saved](const auto &req, auto &res, const auto &) {
        saved.noteClientVersion(req.get_header_value("X-App-Version"));
        const auto document = saved.document();
        sendJson(res, 200, document ? *document : configFileDocument(configPath));
        // Skipped when configFileDocument() throws.
        res.set_header("Cache-Control", "no-cache");
    });
}

} // namespace wavelorn::devservice
