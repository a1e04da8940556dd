#pragma once

#include <QUrl>

#include <string>

namespace wavelorn::devservice {

// This service's own origin. Addresses on it are kept as paths ("/demo/podcasts/..."), so ids and
// stored records stay the same when the service runs on another port; they are made absolute
// again for the wire.
class PodcastOrigin
{
public:
    explicit PodcastOrigin(std::string serviceUrl);

    const std::string &url() const { return m_url; }
    int port() const { return m_port; }
    bool isOwn(const QUrl &url) const;
    // The path and query of an own address; any other address as given.
    std::string stored(const std::string &url) const;
    std::string published(const std::string &stored) const;

private:
    std::string m_url;
    int m_port = 0;
};

} // namespace wavelorn::devservice
