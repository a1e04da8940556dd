#pragma once

#include "podcasts/podcast_origin.h"

#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// Which addresses the service fetches for a caller: http(s) on its own origin, or on a host given
// with --podcast-allow-host ("HOST" for any port, "HOST:PORT" for one). Nothing else, so no
// caller can make the service reach into the machine or the network it runs in.
class PodcastFetchPolicy
{
public:
    PodcastFetchPolicy(const PodcastOrigin &origin, const std::vector<std::string> &allowedHosts);

    // Why this address is not fetched; nullopt when it may be.
    std::optional<std::string> refusal(const QUrl &url) const;

private:
    struct AllowedHost
    {
        QString host;
        int port = -1; // -1: any
    };

    const PodcastOrigin &m_origin;
    std::vector<AllowedHost> m_allowed;
};

} // namespace wavelorn::devservice
