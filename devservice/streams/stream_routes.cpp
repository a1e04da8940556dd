/*
 * Registers GET handlers that answer with small fixed or templated texts; no audio passes through
 * them. A playlist request is mapped by its stem to one of the known mounts and gets a one-entry
 * playlist pointing at Icecast. The playlist and demo page handlers keep a reference to endpoints,
 * which must therefore outlive the router.
 */
#include "streams/stream_routes.h"

#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

namespace wavelorn::devservice {

namespace {

const char *kMounts[] = {"melody.mp3", "chimes.ogg", "surf.mp3"};

// For "melody.m3u" the stem is "melody", and "melody." begins "melody.mp3". The added dot keeps a
// partial name such as "mel" from matching. An unknown name gives an empty string.
std::string mountFor(const std::string &playlist)
{
    const std::string stem = playlist.substr(0, playlist.rfind('.'));
    for (const char *mount : kMounts)
        if (std::string(mount).rfind(stem + '.', 0) == 0)
            return mount;
    return {};
}

} // namespace

void addStreamRoutes(Router &router, const StreamEndpoints &endpoints)
{
    router.add("GET", "/streams/gone.mp3", [](const auto &, auto &, const auto &) {
        throw ApiError(404, "this stream has gone away");
    });

    // The status is 200, so a client can tell only from the content that this is not a stream.
    router.add("GET", "/streams/not-audio", [](const auto &, auto &res, const auto &) {
        sendHtml(res, 200, "<!doctype html><html><head><title>Not a stream</title></head><body><h1>Welcome!</h1>"
                           "<p>This address serves a web page, not audio.</p></body></html>");
    });

    router.add("GET", "/streams/{playlist}", [&endpoints](const auto &, auto &res, const PathParams &p) {
        const std::string &name = p[0];
        const std::string mount = mountFor(name);
        // The size test keeps size() - 4 from wrapping around on short names and also rejects a
        // bare ".m3u".
        const bool m3u = name.size() > 4 && name.compare(name.size() - 4, 4, ".m3u") == 0;
        const bool pls = name.size() > 4 && name.compare(name.size() - 4, 4, ".pls") == 0;
        // Both tests are needed: "melody.mp3" finds a mount but has no playlist ending, while
        // "other.m3u" has the ending but no mount.
        if (mount.empty() || (!m3u && !pls))
            throw ApiError(404, "no such stream");
        const std::string url = endpoints.icecastUrl + '/' + mount;
        if (m3u) {
            // A length of -1 marks an endless stream, here and in the PLS form below.
            res.set_content("#EXTM3U\n#EXTINF:-1,Wavelorn Demo\n" + url + "\n", "audio/x-mpegurl");
        } else {
            res.set_content("[playlist]\nNumberOfEntries=1\nFile1=" + url + "\nTitle1=Wavelorn Demo\nLength1=-1\nVersion=2\n",
                            "audio/x-scpls");
        }
    });

    router.add("GET", "/demo", [&endpoints](const auto &, auto &res, const auto &) {
        // The address goes into quoted HTML attributes, so it is escaped first.
        const std::string ice = escapeHtml(endpoints.icecastUrl);
        sendHtml(res, 200,
                 "<!doctype html><html><head><meta charset=\"utf-8\"><title>Wavelorn Demo Radio</title>"
                 "<meta property=\"og:site_name\" content=\"Wavelorn Demo Radio\">"
                 "<link rel=\"icon\" href=\"/demo/favicon.svg\"></head><body><h1>Wavelorn Demo Radio</h1>"
                 "<p>Three synthesised streams served by a local Icecast.</p>"
                 "<audio controls src=\"" + ice + "/melody.mp3\"></audio>"
                 "<ul><li><a href=\"/streams/chimes.m3u\">Chimes (Ogg Vorbis)</a></li>"
                 "<li><a href=\"" + ice + "/surf.mp3\">Surf (MP3)</a></li></ul></body></html>");
    });

    router.add("GET", "/demo/favicon.svg", [](const auto &, auto &res, const auto &) {
        res.set_content("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" "
                        "rx=\"6\" fill=\"#FFD54F\" stroke=\"#000\" stroke-width=\"2\"/><path d=\"M6 20 Q11 8 16 16 T26 12\" "
                        "fill=\"none\" stroke=\"#000\" stroke-width=\"2.5\"/></svg>",
                        "image/svg+xml");
    });

    router.add("GET", "/download", [](const auto &, auto &res, const auto &) {
        sendHtml(res, 200, "<!doctype html><html><body><h2>Wavelorn</h2><p>Build the latest version from the "
                           "repository: <code>scripts/run.sh</code>.</p></body></html>");
    });
}

} // namespace wavelorn::devservice
