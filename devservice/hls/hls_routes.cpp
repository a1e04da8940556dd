/*
 * Registers the HTTP handlers through which stations are started, warmed, kept alive and played. A
 * start checks the user and the address, lets the service find or create a session, and answers
 * with URLs under that session's secret folder. Players then fetch playlists and segments, which
 * are read from disk on each request. The file routes work on a copied session view, so a file
 * that has gone in the meantime ends as a 404. Services are captured by reference and must outlive
 * the router.
 */
#include "hls/hls_routes.h"

#include "account/bearer_auth.h"
#include "catalogue/station_address.h"
#include "faults/admin_auth.h"
#include "hls/hls_playlist.h"
#include "hls/hls_service.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

#include <QJsonArray>

#include <fstream>
#include <sstream>

namespace wavelorn::devservice {

namespace {

// hlsStart has 40 s; a station that is slow to answer still gets its answer in.
constexpr auto kStartWait = std::chrono::seconds(35);
constexpr int kMaxPrefetch = 10;

std::string stringField(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (!value.isString())
        throw ApiError(400, std::string("'") + name + "' must be a text");
    return value.toString().toStdString();
}

// Reads in binary so that segments arrive byte for byte. Nullopt means the file could not be
// opened; an empty file gives an empty string, which callers treat as found.
std::optional<std::string> readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
}

// Only the names hlssink2 writes: no way out of the session's folder.
bool isSessionFile(const std::string &name, const std::string &extension)
{
    // The length test comes first because the subtractions after it would wrap for a name shorter
    // than the extension. It also refuses a bare ".ts", whose stem would be empty.
    if (name.size() <= extension.size() || name.size() > 64 || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    for (std::size_t i = 0; i < name.size() - extension.size(); ++i) {
        const char c = name[i];
        // Dots and slashes fail here: "a1.ts" passes, "../a1.ts" and "a.b.ts" do not. The cast is
        // needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

HlsSessionView sessionOrNotFound(std::optional<HlsSessionView> session)
{
    if (!session)
        throw ApiError(404, "no such HLS session (it may have ended)");
    return *session;
}

void sendPlaylist(httplib::Response &res, const std::string &text)
{
    res.set_header("Cache-Control", "no-cache");
    res.set_content(text, "application/vnd.apple.mpegurl");
}

} // namespace

void addHlsRoutes(Router &router, HlsService &hls, CatalogueStore &catalogue, MyStationsStore &own, TokenService &tokens,
                  const std::string &serviceUrl, const std::string &adminToken)
{
    // serviceUrl is copied because the handler runs after this function has returned; the services
    // stay references.
    router.add("POST", "/api/radio/hls/start", [&, serviceUrl](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        const std::string url = stringField(jsonBody(req), "url");
        requireStationAddress(url, catalogue, own, user.subject);
        // Blocks this handler thread until the session is ready or has failed, for at most
        // kStartWait. Its 502, 503 and 504 errors pass through unchanged.
        const HlsSessionView session = hls.startOrJoin(url, kStartWait);
        const std::string folder = serviceUrl + "/hls/" + session.secret + "/";
        sendJson(res, 200,
                 QJsonObject{{QStringLiteral("stationKey"), qs(session.stationKey)},
                             {QStringLiteral("playlistUrl"), qs(folder + HlsPipeline::kPlaylistName)},
                             {QStringLiteral("nowPlayingUrl"), qs(folder + "now-playing")}});
    });

    router.add("POST", "/api/radio/hls/prefetch", [&](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        const QJsonValue urls = jsonBody(req).value(QStringLiteral("urls"));
        if (!urls.isArray())
            throw ApiError(400, "'urls' must be a list of station addresses");
        if (urls.toArray().size() > kMaxPrefetch)
            throw ApiError(400, "at most " + std::to_string(kMaxPrefetch) + " addresses at once");
        // All addresses are checked before the first is warmed, so a bad third entry refuses the
        // whole request and starts nothing.
        std::vector<std::string> addresses;
        for (const QJsonValue &url : urls.toArray()) {
            if (!url.isString())
                throw ApiError(400, "'urls' must be a list of station addresses");
            addresses.push_back(url.toString().toStdString());
            requireStationAddress(addresses.back(), catalogue, own, user.subject);
        }
        QJsonArray warming;
        // An address is listed when a session for it was already running or has just been created,
        // which does not mean that its playlist is ready. One that found no room is left out
        // without an error.
        for (const std::string &url : addresses)
            if (hls.warm(url))
                warming.append(qs(url));
        sendJson(res, 200, QJsonObject{{QStringLiteral("warming"), warming}});
    });

    router.add("POST", "/api/radio/hls/{stationKey}/keepalive", [&](const auto &req, auto &res, const PathParams &p) {
        requireUser(req, tokens);
        if (!hls.keepalive(p[0]))
            throw ApiError(404, "no such HLS session (it may have ended)");
        sendJson(res, 200, QJsonObject{{QStringLiteral("stationKey"), qs(p[0])}});
    });

    // What a speaker plays: the live playlist with its newest `back` seconds held back.
    router.add("GET", "/api/radio/hls/{stationKey}/at", [&, serviceUrl](const auto &req, auto &res, const PathParams &p) {
        // This lookup does not count as a keepalive, so those must keep coming separately while a
        // speaker plays.
        const HlsSessionView session = sessionOrNotFound(hls.byKey(p[0]));
        const int back = queryInt(req, "back", 0, 0, 24 * 3600);
        const auto text = readFile(session.directory + "/" + HlsPipeline::kPlaylistName);
        if (!text)
            throw ApiError(404, "the playlist is not there yet");
        // This playlist is served outside the session's folder, where relative segment names would
        // not resolve, so the folder's full URL is handed along.
        sendPlaylist(res, heldBackPlaylist(*text, back, serviceUrl + "/hls/" + session.secret + "/"));
    });

    router.add("GET", "/hls/{secret}/{file}", [&](const auto &, auto &res, const PathParams &p) {
        const HlsSessionView session = sessionOrNotFound(hls.bySecret(p[0]));
        const std::string &name = p[1];
        // Tested before the file names, since the answer comes from the session view and not from
        // disk.
        if (name == "now-playing") {
            res.set_header("Cache-Control", "no-store");
            QJsonObject body{{QStringLiteral("source"), QString::fromLatin1(titleSourceName(session.source))}};
            // With source None the body has no "title" field, rather than an empty one.
            if (session.source != TitleSource::None)
                body.insert(QStringLiteral("title"), qs(session.title));
            sendJson(res, 200, body);
            return;
        }
        const bool playlist = isSessionFile(name, ".m3u8");
        if (!playlist && !isSessionFile(name, ".ts"))
            throw ApiError(404, "no such file");
        const auto bytes = readFile(session.directory + "/" + name);
        if (!bytes)
            throw ApiError(404, playlist ? "the playlist is not there yet" : "no such segment (it may have left the window)");
        if (playlist)
            sendPlaylist(res, *bytes);
        else
            res.set_content(*bytes, "video/mp2t");
    });

    router.add("GET", "/_dev/hls", [&hls, adminToken](const auto &req, auto &res, const auto &) {
        requireAdmin(req, adminToken);
        sendJson(res, 200, hls.list());
    });

    router.add("POST", "/_dev/hls/kill", [&hls, adminToken](const auto &req, auto &res, const auto &) {
        requireAdmin(req, adminToken);
        const QJsonObject body = jsonBody(req);
        const QString mode = body.value(QStringLiteral("mode")).toString(QStringLiteral("kill"));
        if (mode != QLatin1String("kill") && mode != QLatin1String("freeze"))
            throw ApiError(400, "'mode' must be kill or freeze");
        // A missing stationKey becomes an empty key, which kill takes as every session. Zero
        // affected is therefore an error only when a key was given; without one, an idle service
        // just reports 0.
        const std::string key = body.value(QStringLiteral("stationKey")).toString().toStdString();
        const int affected = hls.kill(key, mode == QLatin1String("freeze"));
        if (!key.empty() && affected == 0)
            throw ApiError(404, "no such HLS session");
        sendJson(res, 200, QJsonObject{{QStringLiteral("affected"), affected}});
    });
}

} // namespace wavelorn::devservice
