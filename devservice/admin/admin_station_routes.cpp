/*
 * Registers the admin endpoints for stations and, through addAdminRoutes, those of the other admin
 * areas. Each handler asks admin.access.require first, then checks the path and body, and leaves
 * the work to the services in AdminContext. Bad input leaves a handler as an ApiError before
 * anything is saved. Override changes follow one path: check the id, build a record, save it under
 * the user's name, and for the override endpoints answer a freshly read inspector view. The
 * handlers hold AdminContext by reference, so it must outlive the router.
 */
#include "admin/admin_access.h"
#include "admin/admin_overview.h"
#include "admin/admin_routes.h"
#include "admin/editorial_lists.h"
#include "admin/station_curation.h"
#include "admin/station_promotion.h"
#include "catalogue/station.h"
#include "catalogue/station_override.h"
#include "core/service_clock.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

#include <QJsonArray>

namespace wavelorn::devservice {

namespace {

// Returns its argument so that a path or body value can be checked in the same expression that
// uses it. It tests the form alone; whether the station exists is settled by the calls that
// follow.
std::string checkedStationId(const std::string &text)
{
    if (!isStationId(text))
        throw ApiError(400, "malformed station id");
    return text;
}

// The fields the duplicate queue copies from one member onto the canonical.
const char *const kAdoptable[] = {"name",       "favicon", "homepage", "country",  "countrycode", "state",       "iso_3166_2",
                                  "city",       "geo",     "language", "tags",     "description", "url_resolved"};

// Builds the canonical's new override from its present one. The record comes in by value and is
// handed back, so a field refused halfway leaves the stored override as it was. Fields that are
// not listed keep what the earlier override said.
QJsonObject adopted(QJsonObject record, const QJsonObject &canonicalRaw, const QJsonObject &from, const QJsonArray &fields)
{
    for (const QJsonValue &value : fields) {
        const QString field = value.toString();
        if (!std::any_of(std::begin(kAdoptable), std::end(kAdoptable), [&field](const char *k) { return field == QLatin1String(k); }))
            throw ApiError(400, "'fields' holds " + field.toStdString() + ", which cannot be adopted");
        // A position is only meaningful as a pair, so the single name "geo" moves both coordinates
        // together and neither can be adopted alone.
        if (field == QLatin1String("geo")) {
            record.insert(QStringLiteral("geo_lat"), from.value(QLatin1String("geo_lat")));
            record.insert(QStringLiteral("geo_long"), from.value(QLatin1String("geo_long")));
        } else if (field == QLatin1String("tags")) {
            // Tags are merged rather than replaced. With raw tags "jazz,news", an empty tags_add
            // and a source holding news and blues, only blues is appended. Checking against the
            // list being built also keeps a repeated source tag from going in twice.
            const QStringList own = canonicalRaw.value(QLatin1String("tags")).toString().split(QLatin1Char(','));
            QJsonArray add = record.value(QLatin1String("tags_add")).toArray();
            for (const QJsonValue &tag : from.value(QLatin1String("tags_arr")).toArray())
                if (!own.contains(tag.toString()) && !add.contains(tag))
                    add.append(tag);
            record.insert(QStringLiteral("tags_add"), add);
        } else {
            // A field the source lacks, or holds as something other than text, is adopted as an
            // empty string.
            record.insert(field, from.value(field).toString());
        }
    }
    return record;
}

} // namespace

void addAdminStationRoutes(Router &router, AdminContext &admin)
{
    router.add("GET", "/api/admin/me", [&admin](const auto &req, auto &res, const auto &) {
        const Principal user = admin.access.require(req);
        // The constant true rests on require having returned: this line is not reached otherwise.
        sendJson(res, 200, QJsonObject{{QStringLiteral("username"), qs(user.username)},
                                       {QStringLiteral("subject"), qs(user.subject)},
                                       {QStringLiteral("admin"), true}});
    });

    router.add("GET", "/api/admin/overview", [&admin](const auto &req, auto &res, const auto &) {
        admin.access.require(req);
        sendJson(res, 200, adminOverview(admin.db, admin.candidates, admin.dups, admin.clock.nowSeconds()));
    });

    // One pattern serves three kinds of key. The fixed word "search" and the editorial list names
    // are tried before the id check, which would otherwise have to judge them as station ids.
    router.add("GET", "/api/admin/stations/{key}", [&admin](const auto &req, auto &res, const PathParams &p) {
        admin.access.require(req);
        const Page page = queryPage(req, 50);
        if (p[0] == "search")
            return sendJson(res, 200, searchAllStations(admin.db, queryText(req, "q", 200).value_or(std::string()), page.limit, page.offset));
        if (isEditorialList(p[0]))
            return sendJson(res, 200, editorialList(admin.db, p[0], page.limit, page.offset));
        sendJson(res, 200, admin.curation.inspector(checkedStationId(p[0])));
    });

    router.add("PUT", "/api/admin/stations/{uuid}/override", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        const std::string id = checkedStationId(p[0]);
        admin.curation.requireStation(id);
        const QJsonObject record = overrideRecord(jsonBody(req));
        // The merge target is checked before the save, so a refused target leaves the old override
        // in place. An empty or absent merged_into means no merge and skips the check.
        if (const QString target = record.value(QLatin1String("merged_into")).toString(); !target.isEmpty())
            admin.curation.checkMergeTarget(id, target.toStdString(), false);
        admin.curation.saveOverride(id, record, user.username);
        sendJson(res, 200, admin.curation.inspector(id));
    });

    router.add("DELETE", "/api/admin/stations/{uuid}/override", [&admin](const auto &req, auto &res, const PathParams &p) {
        admin.access.require(req);
        const std::string id = checkedStationId(p[0]);
        admin.curation.requireStation(id);
        admin.curation.clearOverride(id);
        // The view is read after the clearing, so the client sees the station without its
        // override.
        sendJson(res, 200, admin.curation.inspector(id));
    });

    router.add("POST", "/api/admin/stations/{uuid}/promote", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        sendJson(res, 200, promoteUserStation(admin.db, admin.catalogue, admin.curation, admin.probe, checkedStationId(p[0]),
                                              user.username, admin.clock.nowSeconds()));
    });

    router.add("DELETE", "/api/admin/stations/{uuid}/promote", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        unpromoteUserStation(admin.db, admin.curation, checkedStationId(p[0]), user.username);
        res.status = 204;
    });

    // Copies chosen fields from one station into the override of another. All checks and the merge
    // run before the single save, so the request either applies whole or changes nothing.
    router.add("POST", "/api/admin/stations/{uuid}/adopt", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        const std::string id = checkedStationId(p[0]);
        const QJsonObject body = jsonBody(req);
        const std::string fromId = checkedStationId(body.value(QLatin1String("from")).toString().toStdString());
        const QJsonArray fields = body.value(QLatin1String("fields")).toArray();
        // An absent 'fields' or one that is not an array becomes an empty array here, so those
        // cases get the same 400 as an empty list.
        if (fields.isEmpty())
            throw ApiError(400, "'fields' must list the fields to adopt");
        // The inspector view supplies the canonical's raw tags, which adopted() needs to tell its
        // own tags from added ones. The source is read in its effective form instead, so what is
        // copied includes the source's own overrides.
        const auto canonical = admin.curation.inspector(id);
        const auto from = admin.curation.effective(fromId);
        if (!from)
            throw ApiError(404, "no such station to adopt from");
        const QJsonObject record = adopted(admin.curation.overrideRecord(id).value_or(QJsonObject()),
                                           canonical.value(QLatin1String("raw")).toObject(), *from, fields);
        // The free function overrideRecord, not the curation method of that name used above,
        // processes the merged record just as it does a body sent to the override endpoint.
        admin.curation.saveOverride(id, overrideRecord(record), user.username);
        res.status = 204;
    });
}

void addAdminRoutes(Router &router, AdminContext &admin)
{
    addAdminStationRoutes(router, admin);
    addCandidateRoutes(router, admin);
    addDupRoutes(router, admin);
    addAdminConfigRoutes(router, admin);
}

} // namespace wavelorn::devservice
