#pragma once

#include "podcasts/demo_podcasts.h"

#include <string>

namespace wavelorn::devservice {

class PodcastVoiceSynth;
class ShutdownSignal;

// Encodes all of the synth's sound into a file with GStreamer, as fast as the encoder goes: MP3
// (LAME, 32 kbit/s CBR, mono) or M4A (AAC at 40 kbit/s in MP4 with its index first, so players
// can start before the end has arrived). False with a reason, also when the service stops first.
bool encodeEpisodeAudio(PodcastVoiceSynth &synth, DemoAudioFormat format, const std::string &path,
                        const ShutdownSignal &shutdown, std::string &error);

} // namespace wavelorn::devservice
