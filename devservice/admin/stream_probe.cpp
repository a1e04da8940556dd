/*
 * Decides whether a stream address may be fetched, opens it once and sorts the answer into a
 * status. The permission check runs at the start of every probe and throws ApiError, whereas
 * network trouble and bad answers come back as an ordinary result. The verdict and the stream
 * details are taken from the response status and headers alone.
 */
#include "admin/stream_probe.h"

#include "catalogue/station_address.h"
#include "core/text.h"
#include "http/api_error.h"
#include "relay/upstream_stream.h"

#include <QUrl>

namespace wavelorn::devservice {

namespace {

std::string originOf(const QUrl &url)
{
    const bool https = url.scheme().toLower() == QLatin1String("https");
    return url.scheme().toLower().toStdString() + "://" + url.host().toLower().toStdString() + ':'
        + std::to_string(url.port(https ? 443 : 80));
}

// Lowers the received key but not the name asked for, so callers must pass it in lower case. The
// first match wins, and a missing header gives an empty string.
std::string probeHeader(const httplib::Headers &headers, const char *name)
{
    for (const auto &[key, value] : headers)
        if (asciiLower(key) == name)
            return value;
    return {};
}

// Expects a lower-case type and looks for parts of it, so "audio/aacp" gives AAC. The order
// matters: "audio/ogg; codecs=flac" gives OGG because ogg is tested first.
std::string codecOf(const std::string &type)
{
    if (type.find("mpeg") != std::string::npos || type.find("mp3") != std::string::npos)
        return "MP3";
    if (type.find("aac") != std::string::npos)
        return "AAC";
    if (type.find("ogg") != std::string::npos || type.find("opus") != std::string::npos)
        return "OGG";
    if (type.find("flac") != std::string::npos)
        return "FLAC";
    return {};
}

} // namespace

StreamProbe::StreamProbe(Database &db, std::vector<std::string> ownOrigins) : m_db(db)
{
    for (const std::string &origin : ownOrigins)
        m_origins.push_back(originOf(QUrl(QString::fromStdString(origin))));
}

// Own origins match on scheme, host and port with any path, and pass before the database is asked.
// Any other address must equal a stored url or url_resolved exactly, so another path on a known
// station's host is refused.
void StreamProbe::requireAllowed(const std::string &url) const
{
    if (!isHttpAddress(url))
        throw ApiError(400, "only http and https stream addresses are probed");
    const QUrl parsed(QString::fromStdString(url));
    if (!parsed.userInfo().isEmpty())
        throw ApiError(400, "stream addresses with a user name or password are not probed");
    for (const std::string &origin : m_origins)
        if (originOf(parsed) == origin)
            return;
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT 1 FROM stations WHERE url = ?1 OR url_resolved = ?1 UNION ALL "
                           "SELECT 1 FROM my_stations WHERE url = ?1 OR url_resolved = ?1 LIMIT 1");
    st.bind(1, url);
    if (!st.step())
        throw ApiError(403, "this service probes only the streams of known stations and its own, not " + url);
}

ProbeResult StreamProbe::probe(const std::string &url) const
{
    requireAllowed(url);
    ProbeResult result;
    UpstreamStream stream(url, true);
    std::string error;
    const auto head = stream.open(std::chrono::seconds(8), error);
    // The response head has been received by now and is all the code below uses, so the connection
    // is not kept open.
    stream.close();
    if (!head) {
        result.status = "unreachable";
        result.detail = error;
        return result;
    }
    result.httpStatus = head->status;
    const std::string type = asciiLower(probeHeader(head->headers, "content-type"));
    result.icyName = probeHeader(head->headers, "icy-name");
    result.codec = codecOf(type);
    // std::stoi throws on a missing or non-numeric header and on a number too large for int, and a
    // bitrate of 0 then stands for unknown. Text after the digits is ignored, so "128,128" gives
    // 128.
    try {
        result.bitrate = std::stoi(probeHeader(head->headers, "icy-br"));
    } catch (const std::exception &) {
        result.bitrate = 0;
    }
    // The HTTP status is judged before the type, so a 404 sent as audio/mpeg is "http_error". The
    // type must begin with audio/ or application/ogg; with a parameter after it, as in
    // "audio/mpeg; charset=utf-8", it still passes.
    if (head->status != 200) {
        result.status = "http_error";
        result.detail = "HTTP " + std::to_string(head->status);
    } else if (type.rfind("audio/", 0) != 0 && type.rfind("application/ogg", 0) != 0) {
        result.status = "not_audio";
        result.detail = type.empty() ? std::string("no content type") : type;
    } else {
        result.status = "ok";
    }
    return result;
}

} // namespace wavelorn::devservice
