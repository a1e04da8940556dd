/*
 * Answers the podcast browsing requests: categories, charts, search, the show list, episodes, feed
 * previews and transcripts. Charts and search merge the catalogue's shows with the directory's and
 * rank them together, while the show list and the episodes come from the catalogue alone. Preview
 * and transcript fetch an address given by the client at the time of the request. Query text and
 * show fields go through the same search key before they are compared, so both sides must keep
 * using it.
 */
#include "podcasts/podcast_catalogue_routes.h"

#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "podcasts/podcast_catalogue_store.h"
#include "podcasts/podcast_categories.h"
#include "podcasts/podcast_context.h"
#include "podcasts/podcast_directory.h"
#include "podcasts/podcast_feed_import.h"
#include "podcasts/podcast_fetcher.h"

#include <algorithm>
#include <functional>
#include <set>

namespace wavelorn::devservice {

namespace {

QJsonArray podcastArray(const std::vector<PodcastShow> &shows, const PodcastOrigin &origin)
{
    QJsonArray out;
    for (const PodcastShow &show : shows)
        out.append(podcastJson(show, origin));
    return out;
}

// An absent parameter gives an empty key, which the filters below take as matching everything.
std::string loweredQuery(const httplib::Request &req, const char *name)
{
    return podcastSearchKey(qs(queryText(req, name).value_or(std::string())).trimmed().toStdString());
}

// The catalogue's shows and the directory's that pass the filter, most popular first; a show in
// both (a directory show someone added) once, as the catalogue has it.
std::vector<PodcastShow> withDirectory(std::vector<PodcastShow> shows, const PodcastDirectory &directory,
                                       const std::function<bool(const PodcastShow &)> &wanted, int limit)
{
    // Filled from the shows passed in before the directory's are added, so where both have a show
    // the catalogue's copy stays.
    std::set<std::string> ids;
    for (const PodcastShow &show : shows)
        ids.insert(show.showId);
    for (const PodcastShow &show : directory.shows())
        if (!ids.count(show.showId) && wanted(show))
            shows.push_back(show);
    // Equal popularity falls back to the title. If that is equal too, the stable sort keeps
    // catalogue shows ahead of directory ones.
    std::stable_sort(shows.begin(), shows.end(), [](const PodcastShow &a, const PodcastShow &b) {
        if (a.popularity != b.popularity)
            return a.popularity > b.popularity;
        return podcastSearchKey(a.title) < podcastSearchKey(b.title);
    });
    // Cut only after sorting, so a popular directory show can push out a catalogue one: with a
    // limit of 20, 20 shows from the catalogue and 5 from the directory are ranked as 25 and the
    // last 5 dropped.
    if (shows.size() > std::size_t(limit))
        shows.resize(std::size_t(limit));
    return shows;
}

bool showHasCategory(const PodcastShow &show, const std::string &lowerCategory)
{
    // The whole category name has to match, not a part of it.
    return lowerCategory.empty()
        || std::any_of(show.categories.begin(), show.categories.end(),
                       [&](const std::string &c) { return podcastSearchKey(c) == lowerCategory; });
}

bool showMentions(const PodcastShow &show, const std::string &lowerQuery)
{
    // One search over all three fields, joined by line breaks. An empty query is found at position
    // 0, so each show passes.
    return podcastSearchKey(show.title + '\n' + show.author + '\n' + show.description).find(lowerQuery) != std::string::npos;
}

PodcastShow knownShow(const PodcastContext &ctx, const std::string &showId)
{
    auto show = ctx.catalogue.show(showId);
    if (!show)
        throw ApiError(404, "no show with this id in the catalogue");
    return *show;
}

// A fetched transcript keeps its type, but nothing of it may run as a page of this origin.
std::string fetchedTranscriptType(const std::string &fetched)
{
    if (fetched.empty() || fetched.size() > 200)
        return "application/octet-stream";
    // Only printable ASCII may go into the response header, so a line break in the fetched type
    // cannot start another header. Bytes above 0x7f are caught whether char is signed, by the
    // first test, or unsigned, by the second.
    for (char c : fetched)
        if (c < 0x20 || c > 0x7e)
            return "application/octet-stream";
    return fetched;
}

void addPodcastChartRoutes(Router &router, const PodcastContext &ctx)
{
    router.add("GET", "/api/podcasts/categories", [](const auto &, auto &res, const auto &) {
        QJsonArray out;
        // The ids are positions in the name list, starting at 1, so a name inserted in the middle
        // renumbers those after it.
        int id = 0;
        for (const std::string &name : podcastCategoryNames())
            out.append(QJsonObject{{QStringLiteral("id"), ++id}, {QStringLiteral("name"), qs(name)}});
        sendJson(res, 200, out);
    });

    router.add("GET", "/api/podcasts/trending", [ctx](const auto &req, auto &res, const auto &) {
        const int limit = queryInt(req, "limit", 20, 1, 200);
        const std::string category = loweredQuery(req, "cat");
        // The catalogue is asked for as many shows as the reply may hold, since the directory
        // might add none. The filter may capture by reference because it is used only during this
        // call.
        const auto shows = withDirectory(ctx.catalogue.charts(category, limit), ctx.directory,
                                         [&](const PodcastShow &s) { return showHasCategory(s, category); }, limit);
        sendJson(res, 200, podcastArray(shows, ctx.origin));
    });

    router.add("GET", "/api/podcasts/discover", [ctx](const auto &req, auto &res, const auto &) {
        const int limit = queryInt(req, "limit", 50, 1, 200);
        const std::string query = loweredQuery(req, "q");
        // The directory filter has to apply the same query as the catalogue's search, or the
        // merged list would mix two meanings of a match.
        const auto shows = withDirectory(ctx.catalogue.matching(query, limit), ctx.directory,
                                         [&](const PodcastShow &s) { return showMentions(s, query); }, limit);
        sendJson(res, 200, podcastArray(shows, ctx.origin));
    });
}

void addPodcastShowRoutes(Router &router, const PodcastContext &ctx)
{
    router.add("GET", "/api/podcasts/shows", [ctx](const auto &req, auto &res, const auto &) {
        const Page page = queryPage(req, 50);
        sendJson(res, 200, podcastArray(ctx.catalogue.shows(page.limit, page.offset, loweredQuery(req, "q")), ctx.origin));
    });

    router.add("GET", "/api/podcasts/shows/{show_id}/episodes", [ctx](const auto &req, auto &res, const PathParams &p) {
        const Page page = queryPage(req, 50);
        // Looked up first so that an unknown show is a 404, while a known one without episodes
        // gives an empty array.
        const PodcastShow show = knownShow(ctx, p[0]);
        QJsonArray out;
        for (const PodcastEpisode &episode : ctx.catalogue.episodes(show.showId, page.limit, page.offset))
            out.append(podcastEpisodeJson(episode, ctx.origin));
        sendJson(res, 200, out);
    });

    router.add("GET", "/api/podcasts/preview", [ctx](const auto &req, auto &res, const auto &) {
        const auto address = queryText(req, "feed_url", 4000);
        if (!address || address->empty())
            throw ApiError(400, "query parameter 'feed_url' is required");
        // The handler itself adds nothing to the catalogue; show and episodes go straight from the
        // parsed feed into the reply, in the same JSON form as catalogue entries.
        const ParsedFeed feed = ctx.feeds.read(*address);
        QJsonArray episodes;
        for (const PodcastEpisode &episode : feed.episodes)
            episodes.append(podcastEpisodeJson(episode, ctx.origin));
        sendJson(res, 200, QJsonObject{{QStringLiteral("show"), podcastJson(feed.show, ctx.origin)},
                                       {QStringLiteral("episodes"), episodes}});
    });

    router.add("GET", "/api/podcasts/transcript", [ctx](const auto &req, auto &res, const auto &) {
        const auto address = queryText(req, "url", 4000);
        if (!address || address->empty())
            throw ApiError(400, "query parameter 'url' is required");
        const FetchedDocument document = ctx.fetcher.fetch(*address, "transcript");
        res.status = 200;
        // The type is the remote server's, so the browser is told not to guess another. The
        // sandbox policy makes it treat the document as a foreign origin without scripts, should
        // someone open the address as a page.
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Content-Security-Policy", "sandbox");
        // The length is passed on its own, so a body with zero bytes in it is sent whole.
        res.set_content(document.body.constData(), std::size_t(document.body.size()), fetchedTranscriptType(document.contentType));
    });
}

} // namespace

void addPodcastCatalogueRoutes(Router &router, const PodcastContext &context)
{
    addPodcastChartRoutes(router, context);
    addPodcastShowRoutes(router, context);
}

} // namespace wavelorn::devservice
