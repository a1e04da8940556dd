#pragma once

#include "podcasts/podcast_records.h"

#include <QByteArray>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// A feed as read: addresses absolute (relative ones resolved against the feed's own), ids and
// dedupe keys not set yet.
struct ParsedFeed
{
    PodcastShow show;
    std::vector<PodcastEpisode> episodes;
};

// Reads RSS 2.0 with the iTunes and Podcasting 2.0 tags. A document with a DTD is refused before
// any of it is used, so no entity is ever expanded. nullopt with a reason for anything that is
// not a readable RSS feed.
std::optional<ParsedFeed> parseRssFeed(const QByteArray &xml, const QUrl &feedUrl, std::string &error);

// "1:02:03", "62:03", "3723" or "3723.4": seconds; nullopt for anything else.
std::optional<std::int64_t> parseItunesDuration(const QString &text);

} // namespace wavelorn::devservice
