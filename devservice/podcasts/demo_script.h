#pragma once

#include "podcasts/demo_podcasts.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// A jingle opens and closes every demo episode; speech lies between.
constexpr double kDemoJingleSeconds = 2.5;

// One spoken phrase of a demo episode. The synthesized voice speaks exactly in these spans, so
// the transcripts' cues line up with what is heard.
struct DemoPhrase
{
    double start = 0; // seconds
    double end = 0;
    int speaker = 0; // index into the show's hosts
    std::string text;
};

std::vector<DemoPhrase> demoScript(const DemoShow &show, const DemoEpisode &episode);

struct DemoTranscriptFile
{
    QByteArray body;
    std::string contentType;
};

// "vtt" (text/vtt), "srt" (application/x-subrip) or "json" (the Podcasting 2.0 JSON transcript);
// nullopt for a format the episode does not have.
std::optional<DemoTranscriptFile> demoTranscript(const DemoShow &show, const DemoEpisode &episode, const std::string &format);
const char *demoTranscriptType(const std::string &format);

} // namespace wavelorn::devservice
