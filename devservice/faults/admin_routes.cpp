/*
 * Registers test controls that list, add and clear faults and move the service clock forward. Each
 * handler calls requireAdmin() before it reads a body or touches any state. The fault injector and
 * clock are captured by reference and must outlive the handlers, while the token is copied into
 * each of them.
 */
#include "faults/admin_routes.h"

#include "core/secrets.h"
#include "core/service_clock.h"
#include "faults/admin_auth.h"
#include "faults/fault_injector.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

namespace wavelorn::devservice {

void requireAdmin(const httplib::Request &req, const std::string &adminToken)
{
    if (!req.has_header("X-Admin-Token"))
        throw ApiError(401, "admin token required");
    // A header that is present but empty passes the first check and is compared like any other
    // value.
    if (!constantTimeEquals(req.get_header_value("X-Admin-Token"), adminToken))
        throw ApiError(403, "wrong admin token");
}

void addAdminRoutes(Router &router, FaultInjector &faults, ServiceClock &clock, const std::string &adminToken)
{
    router.add("GET", "/_dev/faults", [&faults, adminToken](const auto &req, auto &res, const auto &) {
        requireAdmin(req, adminToken);
        sendJson(res, 200, faults.list());
    });

    router.add("POST", "/_dev/faults", [&faults, adminToken](const auto &req, auto &res, const auto &) {
        requireAdmin(req, adminToken);
        std::string error;
        const auto fault = Fault::fromJson(jsonBody(req), error);
        if (!fault)
            throw ApiError(400, error);
        // The parsed fault is copied so that the reply can carry the id that add() returned.
        Fault added = *fault;
        added.id = faults.add(*fault);
        sendJson(res, 201, added.toJson());
    });

    router.add("DELETE", "/_dev/faults", [&faults, adminToken](const auto &req, auto &res, const auto &) {
        requireAdmin(req, adminToken);
        faults.clear();
        sendJson(res, 200, QJsonObject{{QStringLiteral("cleared"), true}});
    });

    router.add("POST", "/_dev/clock", [&clock, adminToken](const auto &req, auto &res, const auto &) {
        requireAdmin(req, adminToken);
        const QJsonValue advance = jsonBody(req).value(QStringLiteral("advanceSeconds"));
        // The upper limit is 315360000 seconds for one call. Negative values are refused, so this
        // route cannot turn the clock back.
        if (!advance.isDouble() || advance.toDouble() < 0 || advance.toDouble() > 10.0 * 365 * 24 * 3600)
            throw ApiError(400, "'advanceSeconds' must be a number of seconds from 0 to ten years");
        // Fractions are cut off, so 1.9 advances by 1. Calls add up: two of 3600 on a fresh clock
        // give an offset of 7200.
        clock.advance(std::int64_t(advance.toDouble()));
        sendJson(res, 200, QJsonObject{{QStringLiteral("offsetSeconds"), qint64(clock.offset())}});
    });
}

} // namespace wavelorn::devservice
