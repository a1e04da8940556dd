/*
 * Serves and stores now-playing records over HTTP, for listeners and for test controls. Listener
 * routes take the owner from the bearer token; control routes check the admin token, then take the
 * owner from a named user or an access token. Both kinds of PUT build the record with the same
 * checks, which throw ApiError before the store is touched, so a bad body leaves the old record in
 * place. Replies share one JSON form that carries the server's time beside the record's.
 */
#include "podcasts/now_playing_routes.h"

#include "account/bearer_auth.h"
#include "core/service_clock.h"
#include "faults/admin_auth.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "identity/identity_settings.h"
#include "podcasts/now_playing_store.h"
#include "podcasts/podcast_body_fields.h"
#include "podcasts/podcast_context.h"
#include "podcasts/podcast_time.h"

namespace wavelorn::devservice {

namespace {

// An item is what a player shows; a few KiB at most.
constexpr std::size_t kMaxNowPlayingBody = 64 * 1024;
// Counted in QChars, so a character outside the basic plane takes two.
constexpr qsizetype kMaxDeviceText = 200;

// The item is kept as given, once its shape is right: a station, or an episode with its show.
QJsonObject nowPlayingItem(const QJsonObject &body)
{
    // A missing item is refused here already. A type that is absent or not a string reads as empty
    // and ends in the last branch.
    const QJsonObject item = bodyObject(body, "item");
    const QString type = item.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("radio")) {
        if (!item.value(QStringLiteral("station")).isObject())
            throw ApiError(400, "a radio item needs a 'station' object");
    } else if (type == QLatin1String("podcast")) {
        if (!item.value(QStringLiteral("episode")).isObject() || !item.value(QStringLiteral("show")).isObject())
            throw ApiError(400, "a podcast item needs 'episode' and 'show' objects");
    } else {
        throw ApiError(400, "'item.type' must be \"radio\" or \"podcast\"");
    }
    return item;
}

// The caller gives the time, which lets the test control backdate a record. Each field reader
// throws on bad input, so a half-filled record is never returned; only the device name may be
// absent, and is then empty.
NowPlayingRecord nowPlayingFromBody(const QJsonObject &body, std::int64_t updatedAt)
{
    NowPlayingRecord record;
    record.item = nowPlayingItem(body);
    record.positionSeconds = bodyWholeNumber(body, "position_seconds");
    record.isPlaying = bodyFlag(body, "is_playing");
    record.deviceId = bodyText(body, "device_id", kMaxDeviceText);
    record.deviceName = bodyOptionalText(body, "device_name", kMaxDeviceText);
    record.updatedAt = updatedAt;
    return record;
}

// server_time lets a client whose own clock is wrong tell how old the record is.
QJsonObject nowPlayingJson(const std::optional<NowPlayingRecord> &record, std::int64_t now)
{
    const QString serverTime = qs(podcastIsoSeconds(now));
    // No record is an ordinary answer, not a 404: item is null and the playback and device fields
    // are left out.
    if (!record)
        return QJsonObject{{QStringLiteral("item"), QJsonValue::Null}, {QStringLiteral("server_time"), serverTime}};
    return QJsonObject{{QStringLiteral("item"), record->item},
                       {QStringLiteral("position_seconds"), qint64(record->positionSeconds)},
                       {QStringLiteral("is_playing"), record->isPlaying},
                       {QStringLiteral("device_id"), qs(record->deviceId)},
                       {QStringLiteral("device_name"), qs(record->deviceName)},
                       {QStringLiteral("updated_at"), qs(podcastIsoSeconds(record->updatedAt))},
                       {QStringLiteral("server_time"), serverTime}};
}

QJsonObject nowPlayingBody(const httplib::Request &req)
{
    // Checked before parsing, so an oversized body costs no JSON work. 65536 bytes still pass,
    // 65537 do not.
    if (req.body.size() > kMaxNowPlayingBody)
        throw ApiError(413, "a now-playing record is at most " + std::to_string(kMaxNowPlayingBody / 1024) + " KiB of JSON");
    return jsonBody(req);
}

// The listener a test control acts for: by user name, or by one of their access tokens.
std::string nowPlayingListener(const PodcastContext &ctx, const std::string &user, const std::string &token)
{
    // The user name wins when both are given, and the token is then not looked at.
    if (!user.empty())
        return subjectFor(user);
    if (token.empty())
        throw ApiError(400, "name the listener by 'user' or 'token'");
    // The outcome holds either the principal or the reason for refusal as text. A bad token is a
    // 400 here, since it is a parameter and not the caller's own login.
    const auto outcome = ctx.tokens.validateAccess(token);
    if (const auto *principal = std::get_if<Principal>(&outcome))
        return principal->subject;
    throw ApiError(400, "the token is not valid: " + std::get<std::string>(outcome));
}

// An absent query parameter becomes an empty string, which the overload above takes as not given.
std::string nowPlayingListener(const PodcastContext &ctx, const httplib::Request &req)
{
    return nowPlayingListener(ctx, queryText(req, "user", 64).value_or(std::string()),
                              queryText(req, "token", 512).value_or(std::string()));
}

void addNowPlayingListenerRoutes(Router &router, const PodcastContext &ctx)
{
    // The handlers outlive this call, so each keeps its own copy of the context. The copies still
    // reach the same store, which the context holds by reference.
    router.add("GET", "/api/podcasts/now-playing", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        sendJson(res, 200, nowPlayingJson(ctx.nowPlaying.find(user.subject), ctx.clock.nowSeconds()));
    });

    router.add("PUT", "/api/podcasts/now-playing", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        // Keyed by the subject alone, not by the device, so a PUT from one device replaces what
        // another has saved.
        ctx.nowPlaying.put(user.subject, nowPlayingFromBody(nowPlayingBody(req), ctx.clock.nowSeconds()));
        res.status = 204;
    });
}

void addNowPlayingControlRoutes(Router &router, const PodcastContext &ctx)
{
    router.add("GET", "/_dev/podcasts/now-playing", [ctx](const auto &req, auto &res, const auto &) {
        requireAdmin(req, ctx.adminToken);
        sendJson(res, 200, nowPlayingJson(ctx.nowPlaying.find(nowPlayingListener(ctx, req)), ctx.clock.nowSeconds()));
    });

    // Another device's record: any device, and an age so that it looks saved a while ago.
    router.add("PUT", "/_dev/podcasts/now-playing", [ctx](const auto &req, auto &res, const auto &) {
        requireAdmin(req, ctx.adminToken);
        const QJsonObject body = nowPlayingBody(req);
        // Here the listener is named inside the same JSON body as the record, not in the query.
        const std::string owner = nowPlayingListener(ctx, bodyOptionalText(body, "user", 64), bodyOptionalText(body, "token", 512));
        const std::int64_t now = ctx.clock.nowSeconds();
        // With now at 1000000 and an age of 3600 the record is stamped 996400. The reply below
        // uses the same now, so the two times in it differ by exactly the age asked for.
        const NowPlayingRecord record = nowPlayingFromBody(body, now - bodyOptionalWholeNumber(body, "age_seconds").value_or(0));
        ctx.nowPlaying.put(owner, record);
        sendJson(res, 200, nowPlayingJson(record, now));
    });

    router.add("DELETE", "/_dev/podcasts/now-playing", [ctx](const auto &req, auto &res, const auto &) {
        requireAdmin(req, ctx.adminToken);
        // Whether a record existed is not reported: clearing twice gives 204 both times.
        ctx.nowPlaying.clear(nowPlayingListener(ctx, req));
        res.status = 204;
    });
}

} // namespace

void addNowPlayingRoutes(Router &router, const PodcastContext &context)
{
    addNowPlayingListenerRoutes(router, context);
    addNowPlayingControlRoutes(router, context);
}

} // namespace wavelorn::devservice
