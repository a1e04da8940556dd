/*
 * Puts the duplicate groups of DupStore behind administrator HTTP endpoints: three that read and
 * three that decide. Each handler first passes admin.access.require, then checks the form of its
 * input, calls one store method and sends the result as JSON with status 200. Malformed input ends
 * in an ApiError 400 before the store is called. Whether a group exists, who belongs to it and
 * which state allows a decision are left to the store.
 */
#include "admin/admin_access.h"
#include "admin/admin_routes.h"
#include "admin/dup_store.h"
#include "catalogue/station.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

#include <QJsonArray>

namespace wavelorn::devservice {

namespace {

// Digits only, so signs and spaces are refused. At most 12 of them, the largest being
// 999999999999, which keeps std::stoll within 64 bits.
std::int64_t groupIdOf(const std::string &text)
{
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        throw ApiError(400, "the group id must be a whole number");
    return std::stoll(text);
}

// Missing and null notes both come back as empty text. The limit of 2000 is checked before
// trimming, so surrounding blanks count towards it.
std::string notesOf(const QJsonObject &body)
{
    const QJsonValue notes = body.value(QLatin1String("notes"));
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        throw ApiError(400, "'notes' must be a text");
    if (notes.toString().size() > 2000)
        throw ApiError(400, "'notes' is too long");
    return notes.toString().trimmed().toStdString();
}

} // namespace

// The handlers hold admin by reference, so it must outlive the router.
void addDupRoutes(Router &router, AdminContext &admin)
{
    router.add("GET", "/api/admin/dups", [&admin](const auto &req, auto &res, const auto &) {
        admin.access.require(req);
        // Without a status only the undecided groups are listed; "all" goes through unchanged
        // because the store's query knows it.
        const std::string status = queryText(req, "status", 20).value_or(std::string("pending"));
        const std::string cls = queryText(req, "class", 20).value_or(std::string());
        if (!cls.empty() && cls != "all" && !DupStore::isClass(cls))
            throw ApiError(400, "'class' must be exact_url, exact_url_named or near_name");
        const Page page = queryPage(req, 50);
        // The store takes an empty class for no filter, so "all" is turned into that here.
        sendJson(res, 200, admin.dups.list(cls == "all" ? std::string() : cls, status,
                                           queryText(req, "q", 200).value_or(std::string()), page.limit, page.offset));
    });

    router.add("GET", "/api/admin/dups/stats", [&admin](const auto &req, auto &res, const auto &) {
        admin.access.require(req);
        sendJson(res, 200, admin.dups.stats());
    });

    router.add("GET", "/api/admin/dups/{id}/members", [&admin](const auto &req, auto &res, const PathParams &p) {
        admin.access.require(req);
        sendJson(res, 200, admin.dups.members(groupIdOf(p[0])));
    });

    router.add("POST", "/api/admin/dups/{id}/confirm", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        const QJsonObject body = jsonBody(req);
        std::optional<std::string> canonical;
        // Null counts as absent. The store then falls back on the canonical already saved with the
        // group.
        if (const QJsonValue v = body.value(QLatin1String("canonical")); !v.isUndefined() && !v.isNull()) {
            if (!v.isString() || !isStationId(v.toString().toStdString()))
                throw ApiError(400, "'canonical' must be a station uuid");
            canonical = v.toString().toStdString();
        }
        std::vector<std::string> exclude;
        if (const QJsonValue v = body.value(QLatin1String("exclude")); !v.isUndefined() && !v.isNull()) {
            if (!v.isArray())
                throw ApiError(400, "'exclude' must be a list of station uuids");
            for (const QJsonValue &item : v.toArray()) {
                if (!item.isString() || !isStationId(item.toString().toStdString()))
                    throw ApiError(400, "'exclude' must hold station uuids");
                exclude.push_back(item.toString().toStdString());
            }
        }
        // The ids are only known to be well formed here; confirm() checks that they belong to the
        // group.
        sendJson(res, 200, admin.dups.confirm(groupIdOf(p[0]), canonical, exclude, user.username));
    });

    router.add("POST", "/api/admin/dups/{id}/reject", [&admin](const auto &req, auto &res, const PathParams &p) {
        admin.access.require(req);
        sendJson(res, 200, admin.dups.reject(groupIdOf(p[0]), notesOf(jsonBody(req))));
    });

    router.add("POST", "/api/admin/dups/{id}/undo", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        sendJson(res, 200, admin.dups.undo(groupIdOf(p[0]), user.username));
    });
}

} // namespace wavelorn::devservice
