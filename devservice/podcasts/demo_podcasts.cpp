/*
 * Builds the demo shows from two tables and a random generator seeded by each show's slug, so
 * nothing depends on the clock or an earlier run. DemoPodcasts::load reads the words first because
 * demoShow needs them to invent titles and descriptions, then turns each row into a show with its
 * episodes. Both reads also feed one digest, which becomes the fingerprint. The order of random
 * draws is part of the result: an added, removed or moved draw changes what follows it. Malformed
 * rows stop the loading with an exception.
 */
#include "podcasts/demo_podcasts.h"

#include "catalogue/seed_data.h"
#include "core/secrets.h"
#include "podcasts/podcast_demo_random.h"

#include <QString>
#include <QStringList>

#include <set>
#include <stdexcept>

namespace wavelorn::devservice {

namespace {

// Bump when the derivation below changes, so that stored demo shows are refreshed.
constexpr int kDemoPodcastsVersion = 1;
// The newest episodes of every show appear around this time: the feeds do not change with the day.
constexpr std::int64_t kDemoNewestEpisodeAt = 1717398000; // 2024-06-03T07:00:00Z

// Neither list is empty once demoWords has returned, which the random picks by index rely on.
struct DemoWords
{
    std::vector<std::string> adjectives;
    std::vector<std::string> nouns;
};

// Text that is no number and a number beyond int both make std::stoi throw, and they end in the
// same message as a value outside min to max. The row's last cell supplies the line for the
// message.
int demoNumber(const std::string &text, const std::vector<std::string> &row, int min, int max)
{
    try {
        const int value = std::stoi(text);
        if (value >= min && value <= max)
            return value;
    } catch (const std::exception &) {
    }
    throw std::runtime_error("podcast_shows.tsv:" + row.back() + ": '" + text + "' must be a number from "
                             + std::to_string(min) + " to " + std::to_string(max));
}

// Trims each piece and drops blank ones: "News, , Tech" gives "News" and "Tech".
std::vector<std::string> demoList(const std::string &text, QChar separator)
{
    std::vector<std::string> out;
    for (const QString &piece : QString::fromStdString(text).split(separator, Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            out.push_back(piece.trimmed().toStdString());
    return out;
}

// "Ann & Bob" yields two hosts. If nothing is left after splitting, the author text itself is
// used, so the list is never empty; picking a speaker divides by its size.
std::vector<std::string> demoHosts(const std::string &author)
{
    std::vector<std::string> hosts = demoList(author, QLatin1Char('&'));
    if (hosts.empty())
        hosts.push_back(author);
    return hosts;
}

// Goes through QString so that letters outside ASCII are lowered too.
std::string lowerDemoWord(const std::string &word)
{
    return QString::fromStdString(word).toLower().toStdString();
}

// Tries for a title the show has not used yet, but accepts a repeat on the 22nd try (attempt 21).
// Without that limit, a show with more episodes than word pairs would loop forever.
std::string demoEpisodeTitle(PodcastDemoRandom &random, const DemoWords &words, std::set<std::string> &used)
{
    for (int attempt = 0;; ++attempt) {
        std::string title = words.adjectives[std::size_t(random.below(int(words.adjectives.size())))] + ' '
            + words.nouns[std::size_t(random.below(int(words.nouns.size())))];
        if (used.insert(title).second || attempt > 20)
            return title;
    }
}

// Needs show.hosts and show.description filled in already. Hosts are joined as "A", "A and B" or
// "A, B and C".
std::string demoEpisodeDescription(PodcastDemoRandom &random, const DemoWords &words, const DemoShow &show,
                                   const std::string &title)
{
    const std::string &other = words.nouns[std::size_t(random.below(int(words.nouns.size())))];
    std::string hosts;
    for (std::size_t i = 0; i < show.hosts.size(); ++i)
        hosts += (i == 0 ? "" : i + 1 == show.hosts.size() ? " and " : ", ") + show.hosts[i];
    return hosts + " on the " + lowerDemoWord(title) + ", with a detour through the " + lowerDemoWord(other) + ". " + show.description;
}

// With "some", episodes 1, 3, 5 and so on get captions; with "json", episodes 1, 4, 7 and so on.
// Any other kind means no transcripts.
std::vector<std::string> demoTranscripts(const std::string &kind, int number)
{
    if (kind == "some" && number % 2 == 1)
        return {"vtt", "srt"};
    if (kind == "json" && number % 3 == 1)
        return {"vtt", "json"};
    return {};
}

// The first episode is a minute long and the second an hour, so each show spans the whole
// range; tests use the short ones and never pay for the long ones.
int demoEpisodeSeconds(PodcastDemoRandom &random, int number)
{
    if (number == 1)
        return 60;
    if (number == 2)
        return 3600;
    // From 2:00 to 59:59, that is 120 to 3599 seconds, so the second episode remains the longest.
    return 60 * (2 + random.below(58)) + random.below(60);
}

DemoAudioFormat demoFormat(const std::string &audio, int number, const std::vector<std::string> &row)
{
    if (audio == "mp3")
        return DemoAudioFormat::Mp3;
    if (audio == "m4a")
        return DemoAudioFormat::M4a;
    // Odd episodes are MP3 and even ones M4a, so two episodes are enough to have both.
    if (audio == "mixed")
        return number % 2 == 1 ? DemoAudioFormat::Mp3 : DemoAudioFormat::M4a;
    throw std::runtime_error("podcast_shows.tsv:" + row.back() + ": audio must be mp3, m4a or mixed");
}

// Columns by index: 0 slug, 1 listing, 2 popularity, 3 audio, 4 episode count, 5 days between
// episodes, 6 transcripts, 7 title, 8 author, 9 categories, 10 description. index is the show's
// position in the table and only shifts its dates.
DemoShow demoShow(const std::vector<std::string> &row, std::size_t index, const DemoWords &words)
{
    DemoShow show;
    show.slug = row[0];
    // The slug is placed unescaped in URL paths and in audio file names, so characters such as '/'
    // and '.' must stay out.
    if (show.slug.empty() || show.slug.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
        throw std::runtime_error("podcast_shows.tsv:" + row.back() + ": a slug is lower-case letters, digits and '-'");
    if (row[1] != "catalogue" && row[1] != "directory")
        throw std::runtime_error("podcast_shows.tsv:" + row.back() + ": listing must be catalogue or directory");
    show.inCatalogue = row[1] == "catalogue";
    show.popularity = demoNumber(row[2], row, 0, 1000000);
    const int count = demoNumber(row[4], row, 1, 200);
    const int cadenceDays = demoNumber(row[5], row, 1, 365);
    show.title = row[7];
    show.author = row[8];
    show.categories = demoList(row[9], QLatin1Char(','));
    show.description = row[10];
    show.hosts = demoHosts(show.author);
    // Seeded from the slug alone: renaming a show changes its episodes, while moving its row
    // leaves titles and lengths as they were.
    show.seed = PodcastDemoRandom::seedOf(show.slug);
    PodcastDemoRandom random(show.seed);
    std::set<std::string> used;
    // Episodes are drawn oldest first, so raising the count appends new ones and keeps the titles
    // and seeds of those before.
    for (int number = 1; number <= count; ++number) {
        DemoEpisode episode;
        episode.number = number;
        episode.seed = random.next();
        episode.title = demoEpisodeTitle(random, words, used);
        episode.description = demoEpisodeDescription(random, words, show, episode.title);
        episode.seconds = demoEpisodeSeconds(random, number);
        episode.format = demoFormat(row[3], number, row);
        // The last episode gets the full time and earlier ones step back by the cadence. With 3
        // episodes, 7 days and index 2, episode 1 lies 14 days and 2 hours before the newest time.
        // The 64-bit casts matter: 199 * 365 * 86400 does not fit an int.
        episode.publishedAt = kDemoNewestEpisodeAt - std::int64_t(count - number) * cadenceDays * 86400
            - std::int64_t(index) * 3600;
        episode.transcriptFormats = demoTranscripts(row[6], number);
        show.episodes.push_back(std::move(episode));
    }
    return show;
}

DemoWords demoWords(std::string &digest)
{
    DemoWords words;
    for (const auto &row : readTable("podcast_words.tsv", 2, &digest)) {
        if (row[0] == "adjective")
            words.adjectives.push_back(row[1]);
        else if (row[0] == "noun")
            words.nouns.push_back(row[1]);
        else
            throw std::runtime_error("podcast_words.tsv:" + row.back() + ": kind must be adjective or noun");
    }
    if (words.adjectives.empty() || words.nouns.empty())
        throw std::runtime_error("podcast_words.tsv needs adjectives and nouns");
    return words;
}

} // namespace

DemoPodcasts DemoPodcasts::load()
{
    // The version leads the digest, so bumping it changes the fingerprint even when both tables
    // are the same.
    std::string digest = "demo podcasts " + std::to_string(kDemoPodcastsVersion) + '\n';
    const DemoWords words = demoWords(digest);
    DemoPodcasts demo;
    std::set<std::string> slugs;
    for (const auto &row : readTable("podcast_shows.tsv", 11, &digest)) {
        demo.shows.push_back(demoShow(row, demo.shows.size(), words));
        // Slugs must be unique because show() returns the first match, and a second show of that
        // name could never be reached.
        if (!slugs.insert(demo.shows.back().slug).second)
            throw std::runtime_error("podcast_shows.tsv:" + row.back() + ": the slug is taken already");
    }
    demo.fingerprint = sha256Hex(digest);
    return demo;
}

// Returns a pointer into shows, valid until that vector changes, or nullptr for an unknown slug.
const DemoShow *DemoPodcasts::show(const std::string &slug) const
{
    for (const DemoShow &s : shows)
        if (s.slug == slug)
            return &s;
    return nullptr;
}

// Episode n sits at index n - 1, which holds because demoShow appends them numbered from 1 without
// gaps. Zero, negative and too large numbers give nullptr.
const DemoEpisode *demoEpisode(const DemoShow &show, int number)
{
    if (number < 1 || number > int(show.episodes.size()))
        return nullptr;
    return &show.episodes[std::size_t(number - 1)];
}

const char *demoAudioExtension(DemoAudioFormat format)
{
    return format == DemoAudioFormat::M4a ? "m4a" : "mp3";
}

const char *demoAudioType(DemoAudioFormat format)
{
    return format == DemoAudioFormat::M4a ? "audio/mp4" : "audio/mpeg";
}

} // namespace wavelorn::devservice
