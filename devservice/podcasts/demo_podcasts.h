#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavelorn::devservice {

enum class DemoAudioFormat { Mp3, M4a };

struct DemoEpisode
{
    int number = 0; // 1 is the oldest; also its file name ("3.mp3")
    std::string title;
    std::string description;
    int seconds = 0;
    DemoAudioFormat format = DemoAudioFormat::Mp3;
    std::int64_t publishedAt = 0;
    std::vector<std::string> transcriptFormats; // "vtt", "srt", "json"
    std::uint64_t seed = 0;
};

struct DemoShow
{
    std::string slug;
    std::string title;
    std::string author;
    std::string description;
    std::vector<std::string> categories;
    std::vector<std::string> hosts; // the voices of its transcripts
    bool inCatalogue = false;       // else only in the directory until someone adds it
    int popularity = 0;
    std::vector<DemoEpisode> episodes;
    std::uint64_t seed = 0;
};

// The shows the service hosts itself (data/podcast_shows.tsv, titles from data/podcast_words.tsv).
// Everything about them is derived from those files: the same on every start.
struct DemoPodcasts
{
    std::vector<DemoShow> shows;
    std::string fingerprint; // changes whenever the files or the way shows are derived from them do

    // Throws std::runtime_error naming the file and line of a malformed entry.
    static DemoPodcasts load();
    const DemoShow *show(const std::string &slug) const;
};

const DemoEpisode *demoEpisode(const DemoShow &show, int number);
const char *demoAudioExtension(DemoAudioFormat format);
const char *demoAudioType(DemoAudioFormat format);

} // namespace wavelorn::devservice
