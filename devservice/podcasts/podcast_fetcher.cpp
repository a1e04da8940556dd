/*
 * Downloads one document over HTTP(S) under a size cap, a redirect limit and a single deadline for
 * the whole chain. Each pass of the loop asks the policy, makes one request and either returns the
 * document, follows a redirect or throws an ApiError. Response handlers record what happened in
 * local variables, which are examined after the request ends.
 */
#include "podcasts/podcast_fetcher.h"

#include "core/service_clock.h"
#include "http/api_error.h"
#include "podcasts/podcast_fetch_policy.h"

#include <QUrl>

#include <httplib.h>

#include <charconv>

namespace wavelorn::devservice {

namespace {

constexpr std::size_t kMaxFetchAddress = 4000;

std::string fetchOrigin(const QUrl &url)
{
    const bool https = url.scheme() == QLatin1String("https");
    const QString host = url.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + url.host() + QLatin1Char(']') : url.host();
    return url.scheme().toStdString() + "://" + host.toStdString() + ':' + std::to_string(url.port(https ? 443 : 80));
}

// Path and query stay percent-encoded as the request line needs them; the fragment is left out,
// and an empty path becomes "/".
std::string fetchTarget(const QUrl &url)
{
    std::string target = url.path(QUrl::FullyEncoded).toStdString();
    if (target.empty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toStdString();
    return target;
}

// Only an early exit: a missing, malformed or overflowing length counts as not too large, and the
// bytes are still counted as they arrive.
bool declaresMoreThan(const httplib::Response &response, std::size_t cap)
{
    if (!response.has_header("Content-Length"))
        return false;
    const std::string text = response.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    return ec == std::errc() && end == text.data() + text.size() && length > cap;
}

std::string podcastMebibytes(std::size_t bytes)
{
    // 2097152 reads as "2 MiB", while 1500000 stays "1500000 bytes".
    return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB" : std::to_string(bytes) + " bytes";
}

} // namespace

FetchedDocument PodcastFetcher::fetch(const std::string &address, const std::string &what) const
{
    if (address.empty())
        throw ApiError(400, "the " + what + " address is missing");
    if (address.size() > kMaxFetchAddress)
        throw ApiError(400, "the " + what + " address is too long");
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Set once before the loop, so redirects share the time instead of each getting a fresh
    // allowance.
    const std::int64_t deadline = m_clock.nowSeconds() + m_limits.seconds;
    const auto tooLate = [&] {
        return ApiError(504, "the " + what + " took longer than " + std::to_string(m_limits.seconds) + " s to fetch");
    };
    for (int hop = 0;; ++hop) {
        // Asked again on every hop, because an allowed address may redirect to one that is not.
        // This relies on the client not following redirects by itself.
        if (const auto why = m_policy.refusal(url))
            throw ApiError(400, hop == 0 ? *why : "the " + what + " redirects to an address that is not fetched: " + *why);
        const std::int64_t left = deadline - m_clock.nowSeconds();
        if (left <= 0)
            throw tooLate();
        httplib::Client client(fetchOrigin(url));
        client.set_connection_timeout(std::min<std::int64_t>(left, 5));
        // This limits the wait for each read, not the whole transfer; a server sending a few bytes
        // at a time is stopped by the clock check in the body handler.
        client.set_read_timeout(left);
        client.set_write_timeout(5);
        client.set_keep_alive(false);

        FetchedDocument document;
        // Overwritten on each hop, so the caller gets the final address, against which relative
        // links are resolved.
        document.url = url.toString(QUrl::FullyEncoded).toStdString();
        int status = 0;
        std::string location;
        bool overCap = false;
        bool late = false;
        const httplib::Headers headers{{"User-Agent", "Wavelorn-devservice/1.0 (podcasts)"},
                                       {"Accept", "application/rss+xml, application/xml, text/xml, */*"}};
        const auto result = client.Get(
            fetchTarget(url), headers,
            [&](const httplib::Response &response) {
                status = response.status;
                document.contentType = response.get_header_value("Content-Type");
                location = response.get_header_value("Location");
                if (status >= 300 && status < 400)
                    return false; // the body of a redirect is of no use
                overCap = declaresMoreThan(response, m_limits.maxBytes);
                return !overCap;
            },
            [&](const char *data, std::size_t length) {
                if (m_clock.nowSeconds() > deadline) {
                    late = true;
                    return false;
                }
                // Checked before appending, so the body never grows past the cap.
                if (std::size_t(document.body.size()) + length > m_limits.maxBytes) {
                    overCap = true;
                    return false;
                }
                document.body.append(data, qsizetype(length));
                return true;
            });
        // Returning false from a handler also makes the result an error, so the size, lateness and
        // redirect cases come before the general failure below and keep their own messages.
        if (overCap)
            throw ApiError(422, "the " + what + " is larger than " + podcastMebibytes(m_limits.maxBytes));
        if (late || m_clock.nowSeconds() > deadline)
            throw tooLate();
        if (status >= 300 && status < 400) {
            if (location.empty())
                throw ApiError(502, "the " + what + " address answered HTTP " + std::to_string(status) + " without a Location");
            // hop starts at 0, so with a limit of 3 three redirects are followed and the fourth is
            // refused.
            if (hop >= m_limits.redirects)
                throw ApiError(502, "the " + what + " redirects more than " + std::to_string(m_limits.redirects) + " times");
            // A relative Location is resolved against the current address.
            url = url.resolved(QUrl(QString::fromStdString(location)));
            continue;
        }
        if (status == 0 || !result)
            throw ApiError(502, "could not fetch the " + what + " from " + url.host().toStdString() + " ("
                                    + httplib::to_string(result.error()) + ")");
        if (status < 200 || status >= 300)
            throw ApiError(502, "the " + what + " address answered HTTP " + std::to_string(status));
        return document;
    }
}

} // namespace wavelorn::devservice
