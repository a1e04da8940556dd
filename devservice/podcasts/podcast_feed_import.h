#pragma once

#include "podcasts/podcast_records.h"
#include "podcasts/rss_feed_parser.h"

#include <string>

namespace wavelorn::devservice {

class PodcastCatalogueStore;
class PodcastDirectory;
class PodcastFetcher;
class PodcastOrigin;

// A feed by its address: fetched (within the fetcher's policy and limits), parsed and settled;
// stored in the catalogue when added. Throws ApiError as the fetcher does, and 422 with the
// reason for a feed that cannot be read.
class PodcastFeedImport
{
public:
    PodcastFeedImport(const PodcastFetcher &fetcher, PodcastCatalogueStore &catalogue, const PodcastDirectory &directory,
                      const PodcastOrigin &origin)
        : m_fetcher(fetcher), m_catalogue(catalogue), m_directory(directory), m_origin(origin)
    {
    }

    ParsedFeed read(const std::string &feedUrl) const;
    // Adds the show to the catalogue, or refreshes it; the show as stored.
    PodcastShow add(const std::string &feedUrl, const std::string &source) const;
    // The id the show of this address has (or would have) in the catalogue.
    std::string showIdFor(const std::string &feedUrl) const;

private:
    const PodcastFetcher &m_fetcher;
    PodcastCatalogueStore &m_catalogue;
    const PodcastDirectory &m_directory;
    const PodcastOrigin &m_origin;
};

} // namespace wavelorn::devservice
