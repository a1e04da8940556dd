/*
 * Serves the demo shows over HTTP by registering GET handlers on the router. Handlers for a single
 * show first resolve the slug through demoShowOf, which ends the request with a 404 if there is
 * none. Pages, feeds, covers and transcripts are sent from memory, while audio goes out as a file
 * that EpisodeAudioCache supplies. The handlers hold demo, audio and origin by reference, so those
 * must outlive the router's use of them.
 */
#include "podcasts/demo_podcast_routes.h"

#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "podcasts/demo_artwork.h"
#include "podcasts/demo_feed_writer.h"
#include "podcasts/demo_podcasts.h"
#include "podcasts/demo_script.h"
#include "podcasts/episode_audio_cache.h"
#include "podcasts/podcast_file_reply.h"
#include "podcasts/podcast_origin.h"

#include <charconv>
#include <map>
#include <memory>
#include <mutex>

namespace wavelorn::devservice {

namespace {

// The reference points into demo.shows and stays valid only while that vector is left unchanged.
const DemoShow &demoShowOf(const DemoPodcasts &demo, const std::string &slug)
{
    const DemoShow *show = demo.show(slug);
    if (!show)
        throw ApiError(404, "no demo podcast of this name");
    return *show;
}

// Passes the size explicitly because a PNG contains zero bytes, at which a plain C string would
// end.
void sendDemoBytes(httplib::Response &res, const QByteArray &bytes, const std::string &type)
{
    res.status = 200;
    res.set_content(bytes.constData(), std::size_t(bytes.size()), type);
}

// "12.mp3" -> 12 and "mp3".
bool splitEpisodeFile(const std::string &name, int &number, std::string &extension)
{
    // Splits at the first dot, so "12.a.b" has the extension "a.b". A name without a dot, or
    // starting with one, is refused.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    // The digits must reach right up to the dot: "12a.mp3" stops early and fails, and a number too
    // large for int fails through ec. A negative number passes here and is turned down by
    // demoEpisode.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dot, number);
    extension = name.substr(dot + 1);
    return ec == std::errc() && end == name.data() + dot;
}

// The reversed list counts down to 1, so with episodes numbered from 1 without gaps, each item's
// marker equals its episode number.
std::string demoShowPage(const DemoShow &show)
{
    std::string html = "<!doctype html><meta charset=\"utf-8\"><title>" + escapeHtml(show.title) + "</title>"
        + "<h1>" + escapeHtml(show.title) + "</h1><p>" + escapeHtml(show.author) + "</p><p>" + escapeHtml(show.description)
        + "</p><p><a href=\"feed.xml\">RSS feed</a></p><ol reversed>";
    for (auto it = show.episodes.rbegin(); it != show.episodes.rend(); ++it)
        html += "<li><a href=\"" + std::to_string(it->number) + '.' + demoAudioExtension(it->format) + "\">"
            + escapeHtml(it->title) + "</a></li>";
    return html + "</ol>";
}

// Covers are drawn once per run.
class DemoArtworkCache
{
public:
    QByteArray png(const DemoShow &show)
    {
        // Held while drawing as well, so simultaneous first requests for a cover draw it once;
        // requests for other covers wait meanwhile.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_images.find(show.slug);
        if (it == m_images.end())
            it = m_images.emplace(show.slug, demoArtworkPng(show)).first;
        return it->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, QByteArray> m_images;
};

} // namespace

void addDemoPodcastRoutes(Router &router, const DemoPodcasts &demo, EpisodeAudioCache &audio, const PodcastOrigin &origin)
{
    // This fixed path cannot hide a show, since a slug may not contain a dot.
    router.add("GET", "/demo/podcasts/all.opml", [&demo, &origin](const auto &, auto &res, const auto &) {
        sendDemoBytes(res, demoFeedsOpml(demo, origin.url()), "text/x-opml; charset=utf-8");
    });

    router.add("GET", "/demo/podcasts/{slug}", [&demo](const auto &, auto &res, const PathParams &p) {
        sendHtml(res, 200, demoShowPage(demoShowOf(demo, p[0])));
    });

    router.add("GET", "/demo/podcasts/{slug}/feed.xml", [&demo, &origin](const auto &, auto &res, const PathParams &p) {
        sendDemoBytes(res, demoFeedXml(demoShowOf(demo, p[0]), origin.url()), "application/rss+xml; charset=utf-8");
    });

    // Shared ownership keeps the cache alive after this function returns, and copies of the
    // handler all use the same one.
    auto artwork = std::make_shared<DemoArtworkCache>();
    router.add("GET", "/demo/podcasts/{slug}/art.png", [&demo, artwork](const auto &, auto &res, const PathParams &p) {
        res.set_header("Cache-Control", "max-age=86400");
        sendDemoBytes(res, artwork->png(demoShowOf(demo, p[0])), "image/png");
    });

    // Audio is offered only in the episode's own format: "2.mp3" for an M4a episode falls through
    // to the transcripts, matches no format there and ends as a 404.
    router.add("GET", "/demo/podcasts/{slug}/{file}", [&demo, &audio](const auto &req, auto &res, const PathParams &p) {
        const DemoShow &show = demoShowOf(demo, p[0]);
        int number = 0;
        std::string extension;
        const DemoEpisode *episode = splitEpisodeFile(p[1], number, extension) ? demoEpisode(show, number) : nullptr;
        if (!episode)
            throw ApiError(404, "no such file");
        if (extension == demoAudioExtension(episode->format))
            return sendPodcastFile(req, res, audio.fileFor(show, *episode), demoAudioType(episode->format));
        const auto transcript = demoTranscript(show, *episode, extension);
        if (!transcript)
            throw ApiError(404, "no such file");
        sendDemoBytes(res, transcript->body, transcript->contentType);
    });
}

} // namespace wavelorn::devservice
