/*
 * Registers the routes for a signed-in listener's subscriptions, added feeds and episode
 * positions. Handlers resolve the user from the token first, then check a given show or episode id
 * against the catalogue, and only then touch the listener's records, so an unknown id ends in 404
 * with nothing written. The context is captured by value because the caller's is a local that is
 * gone when requests arrive.
 */
#include "podcasts/podcast_library_routes.h"

#include "account/bearer_auth.h"
#include "core/service_clock.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "podcasts/opml_parser.h"
#include "podcasts/podcast_body_fields.h"
#include "podcasts/podcast_catalogue_store.h"
#include "podcasts/podcast_context.h"
#include "podcasts/podcast_feed_import.h"
#include "podcasts/podcast_positions_store.h"
#include "podcasts/podcast_subscriptions_store.h"
#include "podcasts/podcast_time.h"

#include <set>

namespace wavelorn::devservice {

namespace {

constexpr int kMaxOpmlOutlines = 500;

// Turns an id from a path or a body into its catalogue record, or ends the request with 404.
// Handlers use the id of the returned record from then on.
PodcastShow catalogueShow(const PodcastContext &ctx, const std::string &showId)
{
    auto show = ctx.catalogue.show(showId);
    if (!show)
        throw ApiError(404, "no show with this id in the catalogue");
    return *show;
}

PodcastEpisode catalogueEpisode(const PodcastContext &ctx, const std::string &episodeId)
{
    auto episode = ctx.catalogue.episode(episodeId);
    if (!episode)
        throw ApiError(404, "no episode with this id in the catalogue");
    return *episode;
}

// An unknown duration goes out as null, not 0, so a client can tell it from a real length.
QJsonValue optionalEpisodeDuration(const std::optional<std::int64_t> &seconds)
{
    return seconds ? QJsonValue(qint64(*seconds)) : QJsonValue(QJsonValue::Null);
}

QJsonObject episodeProgressJson(const EpisodePosition &p)
{
    return QJsonObject{{QStringLiteral("episode_id"), qs(p.episodeId)},
                       {QStringLiteral("position_seconds"), qint64(p.positionSeconds)},
                       {QStringLiteral("duration_seconds"), optionalEpisodeDuration(p.durationSeconds)},
                       {QStringLiteral("completed"), p.completed}};
}

// Builds the record to store from a PUT body. The episode id comes from the caller, not the body,
// and two clocks stay apart: the client's time decides which save stands, the service's time only
// records when it was stored.
EpisodePosition episodePositionFromBody(const QJsonObject &body, const std::string &episodeId, std::int64_t now)
{
    EpisodePosition position;
    position.episodeId = episodeId;
    position.positionSeconds = bodyWholeNumber(body, "position_seconds");
    position.durationSeconds = bodyOptionalWholeNumber(body, "duration_seconds");
    position.completed = bodyFlag(body, "completed");
    // The time has to parse, because the store compares it with the saved one; falling back to 0
    // would make the save lose against any later time.
    const auto saved = parsePodcastIsoMillis(qs(bodyText(body, "client_updated_at", 40)));
    if (!saved)
        throw ApiError(400, "'client_updated_at' must be an ISO 8601 time such as 2024-05-01T20:15:00.000Z");
    position.clientUpdatedMs = *saved;
    position.updatedAt = now;
    return position;
}

// A missing or empty source counts as "user"; any value other than "user" or "index" is refused
// with 400.
std::string podcastFeedSource(const QJsonObject &body)
{
    const std::string source = bodyOptionalText(body, "source", 20);
    if (source.empty())
        return "user";
    if (source != "user" && source != "index")
        throw ApiError(400, "'source' must be \"user\" or \"index\"");
    return source;
}

void addPodcastSubscriptionRoutes(Router &router, const PodcastContext &ctx)
{
    router.add("GET", "/api/podcasts/subscriptions", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        QJsonArray out;
        // Shows come in the order they were followed. One that the catalogue no longer returns is
        // left out instead of failing the whole list.
        for (const std::string &showId : ctx.subscriptions.showIds(user.subject))
            if (const auto show = ctx.catalogue.show(showId))
                out.append(podcastJson(*show, ctx.origin));
        sendJson(res, 200, out);
    });

    router.add("POST", "/api/podcasts/subscriptions", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        const PodcastShow show = catalogueShow(ctx, bodyText(jsonBody(req), "show_id", 200));
        ctx.subscriptions.subscribe(user.subject, show.showId);
        res.status = 204;
    });

    router.add("DELETE", "/api/podcasts/subscriptions/{show_id}", [ctx](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, ctx.tokens);
        // An unknown show is a 404, but leaving a show that is not followed deletes no row and is
        // still answered 204.
        const PodcastShow show = catalogueShow(ctx, p[0]);
        ctx.subscriptions.unsubscribe(user.subject, show.showId);
        res.status = 204;
    });
}

void addPodcastFeedRoutes(Router &router, const PodcastContext &ctx)
{
    router.add("POST", "/api/podcasts/feeds", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        const QJsonObject body = jsonBody(req);
        const std::string address = bodyText(body, "feed_url", 4000);
        // The source is checked while the arguments are evaluated, before add() starts. The
        // subscription comes after add(), so a feed that cannot be added leaves none behind.
        const PodcastShow show = ctx.feeds.add(address, podcastFeedSource(body));
        ctx.subscriptions.subscribe(user.subject, show.showId);
        sendJson(res, 200, podcastJson(show, ctx.origin));
    });

    // Each feed is added as POST feeds would; one that fails is counted and the rest go on.
    // Feeds listed twice, or followed already, are skipped.
    router.add("POST", "/api/podcasts/import-opml", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        // A missing key gives an undefined value, which is not a string and so gets the same 400
        // as a blank text.
        const QJsonValue opml = jsonBody(req).value(QStringLiteral("opml"));
        if (!opml.isString() || opml.toString().trimmed().isEmpty())
            throw ApiError(400, "'opml' must be the text of an OPML file");
        std::string error;
        const auto feeds = parseOpml(opml.toString().toUtf8(), kMaxOpmlOutlines, error);
        if (!feeds)
            throw ApiError(422, "the OPML file cannot be read: " + error);
        int added = 0;
        int failed = 0;
        int skipped = 0;
        QJsonArray shows;
        std::set<std::string> seen;
        for (const OpmlFeed &feed : *feeds) {
            // The id is worked out before add() is called, so repeats are recognised by show and
            // cost no further work.
            const std::string showId = ctx.feeds.showIdFor(feed.xmlUrl);
            // The id is noted before the feed is tried, so a feed that failed and is listed again
            // counts as skipped and is not tried twice. With the list A, B, A and B already
            // followed, A is added, B skipped and the second A skipped: added 1, skipped 2.
            if (!seen.insert(showId).second || ctx.subscriptions.isSubscribed(user.subject, showId)) {
                ++skipped;
                continue;
            }
            // Only ApiError is counted as a failed feed; any other exception ends the request, and
            // the subscriptions made up to then stay. A show joins the reply only after its
            // subscription is stored.
            try {
                const PodcastShow show = ctx.feeds.add(feed.xmlUrl, "user");
                ctx.subscriptions.subscribe(user.subject, show.showId);
                shows.append(podcastJson(show, ctx.origin));
                ++added;
            } catch (const ApiError &) {
                ++failed;
            }
        }
        // Each listed feed lands in exactly one of the three counts, so they add up to the number
        // of feeds parsed. The status is 200 even when every feed failed.
        sendJson(res, 200, QJsonObject{{QStringLiteral("added"), added},
                                       {QStringLiteral("failed"), failed},
                                       {QStringLiteral("skipped"), skipped},
                                       {QStringLiteral("shows"), shows}});
    });
}

void addEpisodePositionRoutes(Router &router, const PodcastContext &ctx)
{
    router.add("GET", "/api/podcasts/shows/{show_id}/progress", [ctx](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, ctx.tokens);
        const PodcastShow show = catalogueShow(ctx, p[0]);
        QJsonArray out;
        // Only episodes with a saved position appear here; a client has to take the others as not
        // started.
        for (const EpisodePosition &position : ctx.positions.forShow(user.subject, show.showId))
            out.append(episodeProgressJson(position));
        sendJson(res, 200, out);
    });

    router.add("GET", "/api/podcasts/episodes/{episode_id}/position", [ctx](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, ctx.tokens);
        const PodcastEpisode episode = catalogueEpisode(ctx, p[0]);
        const auto position = ctx.positions.find(user.subject, episode.episodeId);
        // No saved position is a normal answer, not a 404: the episode exists and starts at 0.
        // This reply has no duration or time keys, so clients must not count on them.
        if (!position) {
            sendJson(res, 200, QJsonObject{{QStringLiteral("episode_id"), qs(episode.episodeId)},
                                           {QStringLiteral("position_seconds"), 0},
                                           {QStringLiteral("completed"), false}});
            return;
        }
        // The two times are added for this route only; the progress list of a show goes out
        // without them.
        QJsonObject out = episodeProgressJson(*position);
        out.insert(QStringLiteral("client_updated_at"), qs(podcastIsoMillis(position->clientUpdatedMs)));
        out.insert(QStringLiteral("updated_at"), qs(podcastIsoSeconds(position->updatedAt)));
        sendJson(res, 200, out);
    });

    // A save older (by the client's clock) than the stored one is dropped, and still answered 204:
    // the client has nothing to do about it.
    router.add("PUT", "/api/podcasts/episodes/{episode_id}/position", [ctx](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, ctx.tokens);
        const PodcastEpisode episode = catalogueEpisode(ctx, p[0]);
        ctx.positions.save(user.subject, episodePositionFromBody(jsonBody(req), episode.episodeId, ctx.clock.nowSeconds()));
        res.status = 204;
    });
}

} // namespace

void addPodcastLibraryRoutes(Router &router, const PodcastContext &context)
{
    addPodcastSubscriptionRoutes(router, context);
    addPodcastFeedRoutes(router, context);
    addEpisodePositionRoutes(router, context);
}

} // namespace wavelorn::devservice
