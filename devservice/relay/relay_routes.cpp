/*
 * Connects the relay addresses to RelayService, checking the request before a station is
 * contacted. The handlers hold references to the services passed in, which must outlive the
 * router's use of them.
 */
#include "relay/relay_routes.h"

#include "account/bearer_auth.h"
#include "catalogue/station_address.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "relay/relay_service.h"

namespace wavelorn::devservice {

void addRelayRoutes(Router &router, RelayService &relay, CatalogueStore &catalogue, MyStationsStore &own,
                    TokenService &tokens, const std::string &icecastUrl)
{
    router.add("GET", "/api/radio/relay", [&](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        const std::string url = queryText(req, "url", 2048).value_or(std::string());
        // Must come before relay(), which fetches whatever address it is given.
        requireStationAddress(url, catalogue, own, user.subject);
        const std::string sid = queryText(req, "sid", 64).value_or(std::string());
        // A missing sid means a relay without keepalives, but one that is present and empty is
        // refused, since isValidSid() rejects empty text.
        if (req.has_param("sid") && !isValidSid(sid))
            throw ApiError(400, "'sid' must be a session id such as a UUID");
        relay.relay(res, url, req.get_header_value("Icy-MetaData") == "1", sid);
    });

    router.add("POST", "/api/radio/relay/keepalive", [&](const auto &req, auto &res, const auto &) {
        requireUser(req, tokens);
        const QJsonValue sid = jsonBody(req).value(QStringLiteral("sid"));
        if (!sid.isString() || !isValidSid(sid.toString().toStdString()))
            throw ApiError(400, "'sid' must be a session id such as a UUID");
        if (!relay.keepalive(sid.toString().toStdString()))
            throw ApiError(404, "no such relay session (it may have ended)");
        sendJson(res, 200, QJsonObject{{QStringLiteral("sid"), sid}});
    });

    // Needs no sign-in. The address is captured by value, so the caller's string need not last;
    // the empty sid ties the stream to its listener alone.
    router.add("GET", "/streams/plain.mp3", [&relay, icecastUrl](const auto &, auto &res, const auto &) {
        relay.relay(res, icecastUrl + "/melody.mp3", false, std::string());
    });
}

} // namespace wavelorn::devservice
