/*
 * Turns the demo shows into records by writing each one's feed and reading it back through the
 * ordinary parser. The constructor ranks all demo feeds and keeps the shows outside the catalogue
 * in memory; seedCatalogue stores the others, once per state of the demo data.
 */
#include "podcasts/podcast_directory.h"

#include "core/log.h"
#include "podcasts/demo_feed_writer.h"
#include "podcasts/podcast_catalogue_store.h"
#include "podcasts/podcast_feed_record.h"
#include "podcasts/podcast_origin.h"

#include <stdexcept>

namespace wavelorn::devservice {

namespace {

// Bump when the way demo shows are stored changes.
constexpr int kDirectorySeedVersion = 1;

// Throws when a demo feed does not parse, which stops construction or seeding. Popularity is set
// by hand, as settling the feed does not fill it in.
ParsedFeed demoFeedRecord(const DemoShow &show, const PodcastOrigin &origin)
{
    const std::string feedUrl = origin.url() + demoFeedPath(show.slug);
    std::string error;
    std::optional<ParsedFeed> feed = parseRssFeed(demoFeedXml(show, origin.url()), QUrl(QString::fromStdString(feedUrl)), error);
    if (!feed)
        throw std::runtime_error("the demo feed of " + show.slug + " cannot be read: " + error);
    settlePodcastFeed(*feed, feedUrl, origin);
    feed->show.popularity = show.popularity;
    return std::move(*feed);
}

} // namespace

PodcastDirectory::PodcastDirectory(const DemoPodcasts &demo, const PodcastOrigin &origin) : m_demo(demo), m_origin(origin)
{
    for (const DemoShow &show : demo.shows) {
        // Keyed by path alone, the stored form of the service's own addresses, which is what
        // popularityOf is asked with.
        m_popularity[demoFeedPath(show.slug)] = show.popularity;
        if (!show.inCatalogue)
            m_directory.push_back(demoFeedRecord(show, origin).show);
    }
}

void PodcastDirectory::seedCatalogue(PodcastCatalogueStore &catalogue) const
{
    // Either a new fingerprint or a new version changes the key: fingerprint "abc" with version 1
    // gives "abc:1".
    const std::string key = m_demo.fingerprint + ':' + std::to_string(kDirectorySeedVersion);
    if (catalogue.seedKey() == key)
        return;
    int shows = 0;
    int episodes = 0;
    for (const DemoShow &show : m_demo.shows) {
        if (!show.inCatalogue)
            continue;
        const ParsedFeed feed = demoFeedRecord(show, m_origin);
        catalogue.store(feed, "demo", show.popularity);
        ++shows;
        episodes += int(feed.episodes.size());
    }
    // Written last, so a run that fails halfway seeds again on the next start and updates the rows
    // already there.
    catalogue.setSeedKey(key);
    logLine("podcast catalogue seeded: " + std::to_string(shows) + " demo shows, " + std::to_string(episodes) + " episodes");
}

std::int64_t PodcastDirectory::popularityOf(const std::string &storedFeedUrl) const
{
    const auto it = m_popularity.find(storedFeedUrl);
    return it == m_popularity.end() ? 0 : it->second;
}

} // namespace wavelorn::devservice
