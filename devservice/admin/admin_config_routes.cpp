/*
 * Lets an administrator read and replace the client configuration document. Both handlers check
 * the role before anything else and reply through the same helper, so a successful PUT returns
 * what a following GET would. A PUT passes its checks in order (JSON syntax, object, content,
 * minimum version), and nothing is stored until all of them have passed.
 */
#include "admin/admin_access.h"
#include "admin/admin_routes.h"
#include "config/client_config_store.h"
#include "config/config_document_check.h"
#include "config/config_routes.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

#include <QJsonDocument>

namespace wavelorn::devservice {

namespace {

// A saved document takes precedence over the configuration file, which is used only while the
// store holds none. "meta" is left out when the store has none, so readers must accept its
// absence.
QJsonObject configAnswer(ClientConfigStore &store, const QString &configPath)
{
    const auto saved = store.document();
    QJsonObject out{{QStringLiteral("doc"), saved ? *saved : configFileDocument(configPath)}};
    if (const auto meta = store.meta())
        out.insert(QStringLiteral("meta"), *meta);
    return out;
}

// Exactly "true" or "1" counts; an absent parameter or "TRUE" leaves the version check on. Forcing
// skips that check alone, not the document checks before it.
bool forced(const httplib::Request &req)
{
    const std::string force = req.get_param_value("force");
    return force == "true" || force == "1";
}

} // namespace

void addAdminConfigRoutes(Router &router, AdminContext &admin)
{
    router.add("GET", "/api/admin/config", [&admin](const auto &req, auto &res, const auto &) {
        admin.access.require(req);
        sendJson(res, 200, configAnswer(admin.config, admin.configPath));
    });

    router.add("PUT", "/api/admin/config", [&admin](const auto &req, auto &res, const auto &) {
        const Principal user = admin.access.require(req);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
        if (error.error != QJsonParseError::NoError)
            throw ApiError(400, "the document is not JSON: " + error.errorString().toStdString());
        if (!doc.isObject())
            throw ApiError(400, "the document must be a JSON object");
        const QJsonObject document = doc.object();
        if (const auto problem = configDocumentProblem(document))
            throw ApiError(400, *problem);
        // A minimum above every client there is would lock out each of them, this editor included.
        const QString minimum = document.value(QLatin1String("version"))[QLatin1String("minimum")].toString();
        // With 2.1.0 as the newest known version, a minimum of 3.0.0 is refused with 409 unless
        // forced, while 2.1.0 itself passes. A minimum that is missing or not a string reads as
        // empty and skips the comparison.
        const QString newest = QString::fromStdString(admin.config.newestKnownVersion());
        if (!minimum.isEmpty() && compareVersions(minimum, newest) > 0 && !forced(req))
            throw ApiError(409, "version.minimum " + minimum.toStdString() + " is above the newest version in use ("
                                    + newest.toStdString()
                                    + "): every client, this editor included, would stop at the update screen");
        admin.config.save(document, user.username);
        sendJson(res, 200, configAnswer(admin.config, admin.configPath));
    });
}

} // namespace wavelorn::devservice
