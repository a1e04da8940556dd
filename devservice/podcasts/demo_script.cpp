/*
 * Invents what is said in a demo episode and writes it out as WebVTT, SubRip or JSON. demoScript
 * derives the timed phrases from the episode's seed, and demoTranscript runs it anew for each
 * request before passing the phrases to one of the three writers. The audio is made from a
 * separate call to demoScript, so equal input has to give equal phrases, or captions and sound
 * would drift apart.
 */
#include "podcasts/demo_script.h"

#include "podcasts/podcast_demo_random.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace wavelorn::devservice {

namespace {

// Each word must begin with a lower-case ASCII letter, as demoSentence capitalises by arithmetic.
// Changing the list or its order changes the text of the scripts.
constexpr std::array<const char *, 48> kDemoSpokenWords{
    "so",     "the",      "signal",  "really", "and",     "then",    "we",      "found",   "that",    "it",
    "was",    "quiet",    "about",   "a",      "small",   "window",  "in",      "time",    "you",     "know",
    "people", "built",    "another", "one",    "later",   "which",   "changed", "how",     "everyone", "listened",
    "there",  "is",       "still",   "this",   "lovely",  "detail",  "nobody",  "expected", "right",  "exactly",
    "well",   "honestly", "map",     "river",  "engine",  "morning", "story",   "again"};

// A phrase of 1.8 seconds gets int(4.5) = 4 words, one of 5.5 seconds gets 13, and never fewer
// than two.
std::string demoSentence(PodcastDemoRandom &random, double seconds)
{
    // About two and a half words a second, as people talk.
    const int words = std::max(2, int(seconds * 2.5));
    std::string text;
    for (int i = 0; i < words; ++i) {
        std::string word = kDemoSpokenWords[std::size_t(random.below(int(kDemoSpokenWords.size())))];
        if (i == 0)
            word[0] = char(word[0] - 'a' + 'A');
        text += (i == 0 ? "" : " ") + word;
    }
    // About one sentence in five becomes a question.
    return text + (random.below(5) == 0 ? "?" : ".");
}

// Rounds to whole milliseconds before splitting into fields, so a carry reaches the minutes:
// 59.9996 becomes 60000 ms and prints as 00:01:00.000, not as 60 seconds. WebVTT wants '.' before
// the milliseconds, SubRip ','.
std::string demoCueTime(double seconds, char decimalMark)
{
    const auto millis = std::int64_t(seconds * 1000.0 + 0.5);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld%c%03lld", static_cast<long long>(millis / 3600000),
                  static_cast<long long>(millis / 60000 % 60), static_cast<long long>(millis / 1000 % 60), decimalMark,
                  static_cast<long long>(millis % 1000));
    return buffer;
}

// Requires at least one host; the remainder keeps any non-negative speaker within the list.
const std::string &demoSpeakerName(const DemoShow &show, int speaker)
{
    return show.hosts[std::size_t(speaker) % show.hosts.size()];
}

// The newline in front of each cue makes the blank line WebVTT needs after the header and between
// cues. The speaker goes into a voice tag.
QByteArray demoWebVtt(const DemoShow &show, const std::vector<DemoPhrase> &phrases)
{
    std::string out = "WEBVTT\n";
    int index = 0;
    for (const DemoPhrase &p : phrases)
        out += '\n' + std::to_string(++index) + '\n' + demoCueTime(p.start, '.') + " --> " + demoCueTime(p.end, '.') + '\n' + "<v "
            + demoSpeakerName(show, p.speaker) + '>' + p.text + '\n';
    return QByteArray::fromStdString(out);
}

// SubRip has no voice tag, so the speaker's name becomes part of the visible text.
QByteArray demoSubRip(const DemoShow &show, const std::vector<DemoPhrase> &phrases)
{
    std::string out;
    int index = 0;
    for (const DemoPhrase &p : phrases)
        out += std::to_string(++index) + '\n' + demoCueTime(p.start, ',') + " --> " + demoCueTime(p.end, ',') + '\n'
            + demoSpeakerName(show, p.speaker) + ": " + p.text + "\n\n";
    return QByteArray::fromStdString(out);
}

// Times are rounded to milliseconds, the same precision as the cue formats: 12.34567 is written as
// 12.346.
QByteArray demoJsonTranscript(const DemoShow &show, const std::vector<DemoPhrase> &phrases)
{
    QJsonArray segments;
    for (const DemoPhrase &p : phrases)
        segments.append(QJsonObject{{QStringLiteral("speaker"), QString::fromStdString(demoSpeakerName(show, p.speaker))},
                                    {QStringLiteral("startTime"), std::round(p.start * 1000) / 1000},
                                    {QStringLiteral("endTime"), std::round(p.end * 1000) / 1000},
                                    {QStringLiteral("body"), QString::fromStdString(p.text)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0.0")},
                                     {QStringLiteral("segments"), segments}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

std::vector<DemoPhrase> demoScript(const DemoShow &show, const DemoEpisode &episode)
{
    // The XOR gives the script a random sequence of its own, apart from one started with
    // episode.seed itself, which the voice synthesizer receives.
    PodcastDemoRandom random(episode.seed ^ 0x5c1b7ULL);
    std::vector<DemoPhrase> phrases;
    // Speech keeps clear of both jingles: in a 60-second episode it runs from 3.0 to at most 56.7
    // seconds.
    const double speechEnd = double(episode.seconds) - kDemoJingleSeconds - 0.8;
    double t = kDemoJingleSeconds + 0.5;
    int speaker = 0;
    // Starts a phrase only if more than a second is left, and cuts the last one off at speechEnd.
    while (t + 1.0 < speechEnd) {
        const double length = std::min(random.between(1.8, 5.5), speechEnd - t);
        phrases.push_back(DemoPhrase{t, t + length, speaker, demoSentence(random, length)});
        t += length + random.between(0.35, 1.1);
        // After a phrase, a 40 in 100 chance of another host. The step is never a full round, so
        // it cannot land on the same one: with 3 hosts and speaker 2, the sums 3 and 4 give 0 and
        // 1.
        if (show.hosts.size() > 1 && random.below(100) < 40)
            speaker = (speaker + 1 + random.below(int(show.hosts.size()) - 1)) % int(show.hosts.size());
    }
    return phrases;
}

const char *demoTranscriptType(const std::string &format)
{
    if (format == "vtt")
        return "text/vtt";
    if (format == "srt")
        return "application/x-subrip";
    if (format == "json")
        return "application/json";
    return nullptr;
}

std::optional<DemoTranscriptFile> demoTranscript(const DemoShow &show, const DemoEpisode &episode, const std::string &format)
{
    // Checked first, so a format the episode lacks costs no script, and an unknown one never
    // reaches demoTranscriptType, whose nullptr must not be assigned to a std::string.
    if (std::find(episode.transcriptFormats.begin(), episode.transcriptFormats.end(), format) == episode.transcriptFormats.end())
        return std::nullopt;
    const std::vector<DemoPhrase> phrases = demoScript(show, episode);
    DemoTranscriptFile file;
    file.contentType = demoTranscriptType(format);
    if (format == "vtt")
        file.body = demoWebVtt(show, phrases);
    else if (format == "srt")
        file.body = demoSubRip(show, phrases);
    else
        file.body = demoJsonTranscript(show, phrases);
    // JSON is UTF-8 by its standard and needs no charset; the two text formats state it.
    if (format != "json")
        file.contentType += "; charset=utf-8";
    return file;
}

} // namespace wavelorn::devservice
