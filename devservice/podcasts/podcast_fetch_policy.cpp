/*
 * Decides whether an address may be fetched: form, scheme and credentials are checked first, even
 * for the service's own origin, and then the origin or the allowed hosts must match. The origin is
 * held by reference and must outlive the policy.
 */
#include "podcasts/podcast_fetch_policy.h"

namespace wavelorn::devservice {

PodcastFetchPolicy::PodcastFetchPolicy(const PodcastOrigin &origin, const std::vector<std::string> &allowedHosts)
    : m_origin(origin)
{
    for (const std::string &entry : allowedHosts) {
        // QUrl parses "host", "host:port" and "[v6]:port" the way an address would have them.
        const QUrl parsed(QStringLiteral("http://") + QString::fromStdString(entry));
        // An entry that does not parse to a host is dropped without a message. One without a port
        // gets -1.
        if (parsed.isValid() && !parsed.host().isEmpty())
            m_allowed.push_back(AllowedHost{parsed.host().toLower(), parsed.port(-1)});
    }
}

std::optional<std::string> PodcastFetchPolicy::refusal(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return std::string("not a valid address");
    const bool https = url.scheme() == QLatin1String("https");
    if (!https && url.scheme() != QLatin1String("http"))
        return std::string("only http(s) addresses are fetched");
    if (!url.userInfo().isEmpty())
        return std::string("addresses with a user name or password are not fetched");
    if (m_origin.isOwn(url))
        return std::nullopt;
    const QString host = url.host().toLower();
    const int port = url.port(https ? 443 : 80);
    for (const AllowedHost &allowed : m_allowed)
        if (allowed.host == host && (allowed.port < 0 || allowed.port == port))
            return std::nullopt;
    return "this service fetches only its own feeds and those of the hosts it was started with "
           "(--podcast-allow-host), not " + host.toStdString() + ':' + std::to_string(port);
}

} // namespace wavelorn::devservice
