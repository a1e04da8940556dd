/*
 * Answers the HTTP requests with which a signed-in user reads and changes their own stations. Each
 * handler first identifies the user from the request, then checks the id and body where it has
 * them, and only then calls the store. The owner passed to the store is the signed-in subject, so
 * a request can't name someone else's list. Refusals leave as thrown ApiError values.
 */
#include "mystations/my_stations_routes.h"

#include "account/bearer_auth.h"
#include "catalogue/station.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "mystations/my_stations_store.h"
#include "mystations/own_station_record.h"

namespace wavelorn::devservice {

namespace {

// A station record is a few hundred bytes; anything near this is no station.
constexpr std::size_t kMaxStationBody = 64 * 1024;

// Returns the id unchanged, so handlers can check and use it in one expression.
std::string ownStationId(const std::string &text)
{
    if (!isStationId(text))
        throw ApiError(400, "malformed station id");
    return text;
}

// The size is checked before parsing, so an oversized body costs no JSON work. Exactly 65536 bytes
// still pass.
QJsonObject ownStationBody(const httplib::Request &req, const std::string &stationuuid)
{
    if (req.body.size() > kMaxStationBody)
        throw ApiError(413, "a station is at most " + std::to_string(kMaxStationBody / 1024) + " KiB of JSON");
    return ownStationFields(jsonBody(req), stationuuid);
}

} // namespace

// The handlers keep references to the store and the token service, so both must outlive the
// router's use of them.
void addMyStationsRoutes(Router &router, MyStationsStore &stations, TokenService &tokens)
{
    router.add("GET", "/api/my-stations", [&stations, &tokens](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        QJsonArray out;
        for (const OwnStation &station : stations.list(user.subject))
            out.append(ownStationJson(station));
        sendJson(res, 200, out);
    });

    // Idempotent, so a client may retry it after a lost answer.
    router.add("PUT", "/api/my-stations/{stationuuid}", [&](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, tokens);
        const std::string id = ownStationId(p[0]);
        const QJsonObject fields = ownStationBody(req, id);
        OwnStation stored;
        // Full can only come back for a new id; replacing a station works at the limit too.
        switch (stations.put(user.subject, id, fields, stored)) {
        case MyStationsStore::PutResult::Full:
            throw ApiError(409, "you keep " + std::to_string(MyStationsStore::kMaxPerOwner)
                                    + " stations already, the most there is room for: delete one first");
        case MyStationsStore::PutResult::Created:
        case MyStationsStore::PutResult::Replaced:
            break;
        }
        // Creating and replacing both answer 200; the version in the body is 1 for a new station.
        sendJson(res, 200, ownStationJson(stored));
    });

    router.add("POST", "/api/my-stations/{stationuuid}", [&stations, &tokens](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, tokens);
        const std::string id = ownStationId(p[0]);
        const auto stored = stations.update(user.subject, id, ownStationBody(req, id));
        // Unlike PUT, an update never creates the station.
        if (!stored)
            throw ApiError(404, "you have no station with this id");
        sendJson(res, 200, ownStationJson(*stored));
    });

    router.add("DELETE", "/api/my-stations/{stationuuid}", [&stations, &tokens](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, tokens);
        // Deleting the same station again gives 404, since nothing was removed.
        if (!stations.remove(user.subject, ownStationId(p[0])))
            throw ApiError(404, "you have no station with this id");
        res.status = 204;
    });
}

} // namespace wavelorn::devservice
