/*
 * Checks the user and the request body, then passes the trimmed address to StreamDiscovery and
 * sends its result as JSON. The discovery and token services are captured by reference, so both
 * must outlive the registered handler.
 */
#include "discovery/discovery_routes.h"

#include "account/bearer_auth.h"
#include "discovery/stream_discovery.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

namespace wavelorn::devservice {

void addDiscoveryRoutes(Router &router, StreamDiscovery &discovery, TokenService &tokens)
{
    router.add("POST", "/api/radio/discover-stream", [&discovery, &tokens](const auto &req, auto &res, const auto &) {
        requireUser(req, tokens);
        const QJsonObject body = jsonBody(req);
        const QJsonValue url = body.value(QStringLiteral("url"));
        if (!url.isString() || url.toString().trimmed().isEmpty())
            throw ApiError(400, "'url' must be a non-empty text");
        // The limit counts UTF-16 units before trimming, so surrounding spaces count towards the
        // 2048.
        if (url.toString().size() > 2048)
            throw ApiError(400, "'url' is too long");
        sendJson(res, 200, discovery.discover(url.toString().trimmed().toStdString()).toJson());
    });
}

} // namespace wavelorn::devservice
