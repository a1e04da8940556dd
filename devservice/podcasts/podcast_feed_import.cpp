#include "podcasts/podcast_feed_import.h"

#include "http/api_error.h"
#include "podcasts/podcast_catalogue_store.h"
#include "podcasts/podcast_directory.h"
#include "podcasts/podcast_feed_record.h"
#include "podcasts/podcast_fetcher.h"
#include "podcasts/podcast_origin.h"

namespace wavelorn::devservice {

ParsedFeed PodcastFeedImport::read(const std::string &feedUrl) const
{
    const FetchedDocument document = m_fetcher.fetch(feedUrl, "feed");
    std::string error;
    // Relative addresses in the feed are relative to where it was found, after redirects.
    std::optional<ParsedFeed> feed = parseRssFeed(document.body, QUrl(QString::fromStdString(document.url)), error);
    if (!feed)
        throw ApiError(422, "the feed cannot be read: " + error);
    // The show is known by the address it was added with.
    settlePodcastFeed(*feed, feedUrl, m_origin);
    feed->show.popularity = m_directory.popularityOf(feed->show.feedUrl);
    return std::move(*feed);
}

PodcastShow PodcastFeedImport::add(const std::string &feedUrl, const std::string &source) const
{
    const ParsedFeed feed = read(feedUrl);
    return m_catalogue.store(feed, source, feed.show.popularity);
}

std::string PodcastFeedImport::showIdFor(const std::string &feedUrl) const
{
    return podcastShowId(m_origin.stored(feedUrl));
}

} // namespace wavelorn::devservice
