#pragma once

#include "podcasts/demo_podcasts.h"
#include "podcasts/podcast_records.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wavelorn::devservice {

class PodcastCatalogueStore;
class PodcastOrigin;

// The demo shows as records, read from their own feeds by the same parser that reads any feed.
// Those listed in the catalogue are stored on the first start (and again whenever the demo files
// change); the directory's are found by discovery and charts until someone adds their feed.
class PodcastDirectory
{
public:
    PodcastDirectory(const DemoPodcasts &demo, const PodcastOrigin &origin);

    void seedCatalogue(PodcastCatalogueStore &catalogue) const;
    // The directory's shows (not the catalogue's).
    const std::vector<PodcastShow> &shows() const { return m_directory; }
    // A demo feed's chart rank (by its stored address); 0 for any other feed.
    std::int64_t popularityOf(const std::string &storedFeedUrl) const;

private:
    const DemoPodcasts &m_demo;
    const PodcastOrigin &m_origin;
    std::vector<PodcastShow> m_directory;
    std::map<std::string, std::int64_t> m_popularity;
};

} // namespace wavelorn::devservice
