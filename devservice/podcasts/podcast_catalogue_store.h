#pragma once

#include "core/database.h"
#include "podcasts/podcast_records.h"
#include "podcasts/rss_feed_parser.h"

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// The shows in the catalogue and their episodes, shared by every listener. Shows come in as
// settled feeds (see settlePodcastFeed) and are never removed: listeners' positions point at
// their episodes.
class PodcastCatalogueStore
{
public:
    explicit PodcastCatalogueStore(Database &db) : m_db(db) {}

    void createSchema();
    std::string seedKey();
    void setSeedKey(const std::string &key);

    // Adds the show or refreshes what it says; its episodes are added or updated by id, and
    // episodes the feed no longer lists stay. The show as stored now.
    PodcastShow store(const ParsedFeed &feed, const std::string &source, std::int64_t popularity);

    std::optional<PodcastShow> show(const std::string &showId);
    // By title; `lowerQuery` (lower-case, may be empty) must be in the title or author.
    std::vector<PodcastShow> shows(int limit, int offset, const std::string &lowerQuery);
    // Shows with `lowerQuery` in the title, author or description, most popular first.
    std::vector<PodcastShow> matching(const std::string &lowerQuery, int limit);
    // Most popular first; `lowerCategory` (may be empty) must be one of the show's categories.
    std::vector<PodcastShow> charts(const std::string &lowerCategory, int limit);

    // Newest first.
    std::vector<PodcastEpisode> episodes(const std::string &showId, int limit, int offset);
    std::optional<PodcastEpisode> episode(const std::string &episodeId);

private:
    std::vector<PodcastShow> queryShows(const std::string &where, const std::string &order, const std::vector<std::string> &texts,
                                        int limit, int offset);

    Database &m_db;
};

// The keys the store searches by: lower-case, so that matching ignores case in any script.
std::string podcastSearchKey(const std::string &text);

} // namespace wavelorn::devservice
