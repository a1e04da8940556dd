#pragma once

#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

class PodcastOrigin;

struct PodcastTranscript
{
    std::string url; // stored form (see PodcastOrigin)
    std::string type;
    std::string language;
};

// A show as the service keeps it; addresses in their stored form.
struct PodcastShow
{
    std::string showId;
    std::string feedUrl;
    std::string title;
    std::string author;
    std::string description;
    std::string imageUrl;
    std::string homepage;
    std::vector<std::string> categories;
    std::int64_t episodeCount = 0;
    std::optional<std::int64_t> lastPublishedAt; // seconds since the epoch
    std::int64_t popularity = 0;                 // the charts' rank: demo shows have one of their own
};

struct PodcastEpisode
{
    std::string episodeId;
    std::string showId;
    std::string dedupeKey; // the guid, else the enclosure address
    std::string title;
    std::string description;
    std::string audioUrl;
    std::string audioType;
    std::string imageUrl;
    std::optional<std::int64_t> durationSeconds;
    std::optional<std::int64_t> publishedAt;
    std::vector<PodcastTranscript> transcripts;
};

// "Technology, Science"
std::string joinPodcastCategories(const std::vector<std::string> &categories);
std::vector<std::string> splitPodcastCategories(const std::string &text);

QJsonObject podcastJson(const PodcastShow &show, const PodcastOrigin &origin);
QJsonObject podcastEpisodeJson(const PodcastEpisode &episode, const PodcastOrigin &origin);

// Transcripts kept as one JSON text in the database (stored addresses).
std::string transcriptsText(const std::vector<PodcastTranscript> &transcripts);
std::vector<PodcastTranscript> transcriptsFromText(const std::string &text);

} // namespace wavelorn::devservice
