#pragma once

#include "podcasts/rss_feed_parser.h"

#include <string>

namespace wavelorn::devservice {

class PodcastOrigin;

// Ids are derived, not drawn: the same feed gets the same show id on every run and machine, and
// an episode keeps its id across refreshes of its feed.
std::string podcastShowId(const std::string &storedFeedUrl);
std::string podcastEpisodeId(const std::string &showId, const std::string &dedupeKey);

// Puts a parsed feed into its stored form: own addresses become paths, the show and its episodes
// get their ids, and an episode the feed lists twice (same guid, else same enclosure) is kept
// once, its first listing.
void settlePodcastFeed(ParsedFeed &feed, const std::string &feedUrl, const PodcastOrigin &origin);

} // namespace wavelorn::devservice
