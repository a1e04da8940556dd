/*
 * Fetches an address with a blocking GET and follows redirects in its own loop, so the scheme and
 * host are checked again at each hop. The header callback copies the fields that discovery needs
 * and ends the transfer for audio, while the body callback gathers data up to a cap. Both can
 * cancel a good response, so success is judged by whether a status arrived and not by the client's
 * result.
 */
#include "discovery/page_fetcher.h"

#include "core/text.h"

#include <QUrl>

#include <httplib.h>

namespace wavelorn::devservice {

namespace {

constexpr std::size_t kMaxBody = 256 * 1024;

} // namespace

// Playlist types such as audio/x-mpegurl and audio/x-scpls begin with audio/ but their text has to
// be read, so they do not count as audio. Parameters are cut off first: "audio/mpeg; rate=44100"
// is judged as "audio/mpeg".
bool isAudioType(const std::string &contentType)
{
    const std::string type = asciiLower(contentType.substr(0, contentType.find(';')));
    return (type.rfind("audio/", 0) == 0 && type.find("mpegurl") == std::string::npos && type.find("scpls") == std::string::npos
            && type.find("x-pls") == std::string::npos)
        || type == "application/ogg";
}

std::optional<FetchedPage> fetchPage(const std::string &address, std::string &error)
{
    QUrl url(QString::fromStdString(address));
    // Hops 0 to 5 allow six requests: the first one and five redirects.
    for (int hop = 0; hop <= 5; ++hop) {
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
            || url.host().isEmpty()) {
            error = "not an http(s) address";
            return std::nullopt;
        }
        const bool https = url.scheme() == QLatin1String("https");
        // QUrl gives an IPv6 host without brackets, but the origin needs them before the port: ::1
        // becomes [::1].
        const QString host = url.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + url.host() + QLatin1Char(']') : url.host();
        const std::string origin = url.scheme().toStdString() + "://" + host.toStdString() + ':'
            + std::to_string(url.port(https ? 443 : 80));
        httplib::Client client(origin);
        client.set_connection_timeout(3);
        client.set_read_timeout(4);
        client.set_write_timeout(4);
        std::string target = url.path(QUrl::FullyEncoded).toStdString();
        if (target.empty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toStdString();

        FetchedPage page;
        page.url = url.toString(QUrl::FullyEncoded).toStdString();
        std::string location;
        bool audio = false;
        const httplib::Headers headers{{"User-Agent", "Wavelorn-devservice/1.0"}, {"Accept", "*/*"}, {"Icy-MetaData", "0"}};
        auto result = client.Get(
            target, headers,
            [&](const httplib::Response &response) {
                page.status = response.status;
                page.contentType = response.get_header_value("Content-Type");
                page.icyName = response.get_header_value("icy-name");
                // std::stoi throws when the header is absent or does not start with a number,
                // which leaves 0 for unknown. A value such as "128,128" gives 128.
                try {
                    page.icyBitrate = std::stoi(response.get_header_value("icy-br"));
                } catch (const std::exception &) {
                    page.icyBitrate = 0;
                }
                location = response.get_header_value("Location");
                audio = isAudioType(page.contentType);
                // An endless stream: its headers tell all we need.
                return !audio;
            },
            [&](const char *data, std::size_t length) {
                // The body never grows past kMaxBody, so the subtraction cannot wrap around.
                // Returning false at the cap ends the transfer and keeps what was read.
                page.body.append(data, std::min(length, kMaxBody - page.body.size()));
                return page.body.size() < kMaxBody;
            });
        if (page.status == 0) {
            error = "could not reach " + url.host().toStdString() + " (" + httplib::to_string(result.error()) + ")";
            return std::nullopt;
        }
        // A relative Location is resolved against the current address. A 3xx answer without a
        // Location is returned as an ordinary page.
        if (page.status >= 300 && page.status < 400 && !location.empty()) {
            url = url.resolved(QUrl(QString::fromStdString(location)));
            continue;
        }
        if (audio)
            page.body.clear();
        return page;
    }
    error = "too many redirects";
    return std::nullopt;
}

} // namespace wavelorn::devservice
