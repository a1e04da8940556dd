#pragma once

#include <QJsonObject>

#include <string>
#include <vector>

namespace wavelorn::devservice {

class CatalogueStore;

struct StreamCandidate
{
    std::string url;
    std::string type;  // mp3, aac, ogg, flac, hls, m3u, pls...
    int bitrate = 0;
    std::string codec; // may be empty
};

struct DiscoveryResult
{
    std::vector<StreamCandidate> streams;
    std::string name;
    std::string favicon;
    QJsonObject toJson() const;
};

// Finds the streams behind a web site or stream address: a station of the catalogue with that
// homepage or address, a direct audio response, a playlist (M3U, PLS, HLS), or the audio links
// and playlists of a web page (one level deep).
class StreamDiscovery
{
public:
    explicit StreamDiscovery(CatalogueStore &store) : m_store(store) {}
    // Throws ApiError: 400 for an address that is no http(s) URL, 502 when it cannot be fetched.
    DiscoveryResult discover(const std::string &url);

private:
    CatalogueStore &m_store;
};

} // namespace wavelorn::devservice
