/*
 * Serves an HTML page and three playlist formats for each demo station. Both routes look the
 * station up by the id in the path and build the reply from its fields on every request. They
 * share one read-only copy of the station list.
 */
#include "streams/demo_pages.h"

#include "catalogue/demo_stations.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

#include <QString>

#include <memory>

namespace wavelorn::devservice {

namespace {

// The returned reference points into the given vector, which must outlive its use. An unknown id
// throws instead of returning, so callers need no check of their own.
const Station &demoStationOrNotFound(const std::vector<Station> &stations, const std::string &id)
{
    for (const Station &station : stations)
        if (station.stationuuid == id)
            return station;
    throw ApiError(404, "no such demo station");
}

// Text taken from the station is escaped before it enters the markup, in attributes as well as in
// element content.
std::string demoPageHtml(const Station &s)
{
    const std::string name = escapeHtml(s.name);
    const std::string folder = escapeHtml(demoPagePath(s.stationuuid));
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + name + "</title>"
           "<meta property=\"og:site_name\" content=\"" + name + "\">"
           "<link rel=\"icon\" href=\"/demo/favicon.svg\"></head><body><h1>" + name + "</h1>"
           "<p>" + escapeHtml(s.description) + "</p>"
           "<audio controls src=\"" + escapeHtml(s.url) + "\"></audio>"
           "<ul><li><a href=\"" + folder + "listen.pls\">Listen (PLS)</a></li>"
           "<li><a href=\"" + folder + "listen.m3u\">Listen (M3U)</a></li>"
           "<li><a href=\"" + folder + "listen.m3u8\">Listen (M3U8)</a></li></ul></body></html>";
}

} // namespace

void addDemoPageRoutes(Router &router, std::vector<Station> stations)
{
    // The handlers run after this function has returned, so each holds a shared pointer that keeps
    // the list alive. It is const because no handler may change what another reads.
    const auto shared = std::make_shared<const std::vector<Station>>(std::move(stations));

    router.add("GET", "/demo/stations/{id}", [shared](const auto &, auto &res, const PathParams &p) {
        sendHtml(res, 200, demoPageHtml(demoStationOrNotFound(*shared, p[0])));
    });

    router.add("GET", "/demo/stations/{id}/{playlist}", [shared](const auto &, auto &res, const PathParams &p) {
        const Station &s = demoStationOrNotFound(*shared, p[0]);
        const std::string &file = p[1];
        if (file == "listen.pls") {
            // A Length1 of -1 marks a stream with no known end, as does EXTINF:-1 in the M3U
            // forms.
            res.set_content("[playlist]\nNumberOfEntries=1\nFile1=" + s.url + "\nTitle1=" + s.name
                                + "\nLength1=-1\nVersion=2\n",
                            "audio/x-scpls");
        } else if (file == "listen.m3u") {
            // M3U is Latin-1 by tradition; its UTF-8 form is M3U8.
            const QByteArray name = QString::fromStdString(s.name).toLatin1();
            // For a name such as "Café", the last letter is the single byte E9 here but the two
            // bytes C3 A9 in listen.m3u8. Characters outside Latin-1 cannot be kept in this form.
            res.set_content("#EXTM3U\n#EXTINF:-1," + name.toStdString() + "\n" + s.url + "\n", "audio/x-mpegurl");
        } else if (file == "listen.m3u8") {
            res.set_content("#EXTM3U\n#EXTINF:-1," + s.name + "\n" + s.url + "\n", "audio/x-mpegurl; charset=utf-8");
        } else {
            throw ApiError(404, "no such playlist");
        }
    });
}

} // namespace wavelorn::devservice
