/*
 * Derives show and episode ids by hashing and brings a parsed feed into the form the catalogue
 * stores. Addresses are converted first because the ids are hashed from them.
 */
#include "podcasts/podcast_feed_record.h"

#include "core/secrets.h"
#include "podcasts/podcast_origin.h"

#include <algorithm>
#include <set>

namespace wavelorn::devservice {

namespace {

// UUID-shaped text from a digest, as clients expect ids of that form.
std::string podcastUuidShaped(const std::string &hex)
{
    // Uses the first 32 of the digest's 64 hex digits, grouped 8-4-4-4-12.
    return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' + hex.substr(20, 12);
}

} // namespace

std::string podcastShowId(const std::string &storedFeedUrl)
{
    // The differing prefixes keep show and episode ids apart. Changing either one gives every
    // stored row of that kind a new id.
    return podcastUuidShaped(sha256Hex("wavelorn-podcast-show\n" + storedFeedUrl));
}

std::string podcastEpisodeId(const std::string &showId, const std::string &dedupeKey)
{
    return podcastUuidShaped(sha256Hex("wavelorn-podcast-episode\n" + showId + '\n' + dedupeKey));
}

void settlePodcastFeed(ParsedFeed &feed, const std::string &feedUrl, const PodcastOrigin &origin)
{
    PodcastShow &show = feed.show;
    show.feedUrl = origin.stored(feedUrl);
    show.showId = podcastShowId(show.feedUrl);
    show.imageUrl = origin.stored(show.imageUrl);
    show.homepage = origin.stored(show.homepage);
    std::set<std::string> seen;
    std::vector<PodcastEpisode> kept;
    for (PodcastEpisode &episode : feed.episodes) {
        episode.audioUrl = origin.stored(episode.audioUrl);
        episode.imageUrl = origin.stored(episode.imageUrl);
        for (PodcastTranscript &transcript : episode.transcripts)
            transcript.url = origin.stored(transcript.url);
        // Without a guid the key is the stored enclosure address, taken after the conversion
        // above, so it does not depend on where the service itself is running.
        if (episode.dedupeKey.rfind("guid:", 0) != 0)
            episode.dedupeKey = episode.audioUrl;
        if (!seen.insert(episode.dedupeKey).second)
            continue;
        episode.showId = show.showId;
        episode.episodeId = podcastEpisodeId(show.showId, episode.dedupeKey);
        kept.push_back(std::move(episode));
    }
    feed.episodes = std::move(kept);
    show.episodeCount = std::int64_t(feed.episodes.size());
    // Recomputed from the kept episodes: dates 100, 300 and 200 give 300, and it stays empty when
    // none has a date.
    show.lastPublishedAt.reset();
    for (const PodcastEpisode &episode : feed.episodes)
        if (episode.publishedAt)
            show.lastPublishedAt = std::max(show.lastPublishedAt.value_or(*episode.publishedAt), *episode.publishedAt);
}

} // namespace wavelorn::devservice
