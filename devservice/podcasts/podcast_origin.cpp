/*
 * Converts addresses between the absolute form used on the wire and the path form kept in records.
 * Trailing slashes are cut from the service address, because stored paths bring their own leading
 * one.
 */
#include "podcasts/podcast_origin.h"

namespace wavelorn::devservice {

PodcastOrigin::PodcastOrigin(std::string serviceUrl) : m_url(std::move(serviceUrl))
{
    while (!m_url.empty() && m_url.back() == '/')
        m_url.pop_back();
    m_port = QUrl(QString::fromStdString(m_url)).port(80);
}

// Both loopback names count as own, and a missing port counts as 80.
bool PodcastOrigin::isOwn(const QUrl &url) const
{
    const QString host = url.host().toLower();
    return url.scheme() == QLatin1String("http") && url.port(80) == m_port && url.userInfo().isEmpty()
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"));
}

std::string PodcastOrigin::stored(const std::string &url) const
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || !isOwn(parsed))
        return url;
    std::string path = parsed.path(QUrl::FullyEncoded).toStdString();
    // published() knows own addresses by the leading slash, so an empty path must become "/".
    if (path.empty())
        path = "/";
    if (parsed.hasQuery())
        path += '?' + parsed.query(QUrl::FullyEncoded).toStdString();
    return path;
}

std::string PodcastOrigin::published(const std::string &stored) const
{
    if (!stored.empty() && stored.front() == '/')
        return m_url + stored;
    return stored;
}

} // namespace wavelorn::devservice
