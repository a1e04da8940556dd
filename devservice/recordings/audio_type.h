#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace wavelorn::devservice {

struct AudioType
{
    std::string found;       // GStreamer's media type, for messages
    std::string contentType; // to answer with
    std::string extension;   // for file names, without the dot
    bool audio = false;
};

// Bytes GStreamer's type finders get to look at: enough frames of MP3 to be sure.
constexpr std::size_t kAudioSniffBytes = 16 * 1024;

// What the first bytes of a file are, by GStreamer's type finding (gst_init must have run).
// Audio is any audio/* type; Ogg; an ID3v2 or APE tag (which lead MP3 and AAC files, and may
// be longer than what is looked at); and ISO/QuickTime files, which the type finders cannot tell
// from video when no "M4A " brand says so, and which hold AAC from many encoders. Video-only
// types (Ogg Theora, WebM video), text, images and unknown bytes are not audio.
AudioType findAudioType(const char *data, std::size_t size);

// The file name extension for a content type findAudioType() answered ("" when none fits).
std::string audioExtension(const std::string &contentType);

} // namespace wavelorn::devservice
