#include "recordings/audio_type.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>

#include <memory>

namespace wavelorn::devservice {

namespace {

// Rows that share a contentType must share the extension too, because audioExtension() takes the
// first match: "audio/mp4" stands in two rows, both with "m4a".
struct KnownAudioType
{
    const char *mediaType;
    const char *contentType;
    const char *extension;
};

// Types served under another name than GStreamer's, or with a known extension.
constexpr KnownAudioType kKnownAudioTypes[] = {
    {"audio/mpeg", "audio/mpeg", "mp3"},
    {"application/x-id3", "audio/mpeg", "mp3"},
    {"application/x-apetag", "audio/mpeg", "mp3"},
    {"audio/ogg", "audio/ogg", "ogg"},
    {"application/ogg", "audio/ogg", "ogg"},
    {"audio/x-flac", "audio/flac", "flac"},
    {"audio/x-wav", "audio/wav", "wav"},
    {"audio/webm", "audio/webm", "webm"},
    {"audio/x-matroska", "audio/x-matroska", "mka"},
    {"audio/x-m4a", "audio/mp4", "m4a"},
    {"video/quicktime", "audio/mp4", "m4a"},
    {"audio/x-aiff", "audio/aiff", "aiff"},
};

// The subtype's letters and digits, without "x-": "audio/x-aiff" gives "aiff".
std::string subtypeExtension(const std::string &mediaType)
{
    const std::size_t slash = mediaType.find('/');
    std::string subtype = slash == std::string::npos ? std::string() : mediaType.substr(slash + 1);
    if (subtype.rfind("x-", 0) == 0)
        subtype = subtype.substr(2);
    // Capped at 8 characters; anything else is left out, so "audio/x-amr-wb-sh" gives "amrwbsh".
    // The result may be empty.
    std::string extension;
    for (char c : subtype)
        if (((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && extension.size() < 8)
            extension += c;
    return extension;
}

// The least a type finder must be sure of: random bytes stay below it.
constexpr GstTypeFindProbability kMinProbability = GST_TYPE_FIND_POSSIBLE;

} // namespace

AudioType findAudioType(const char *data, std::size_t size)
{
    AudioType type;
    if (size == 0)
        return type;
    GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
    std::unique_ptr<GstCaps, decltype(&gst_caps_unref)> caps(
        gst_type_find_helper_for_data(nullptr, reinterpret_cast<const guint8 *>(data), size, &probability), gst_caps_unref);
    // Empty caps have no structure to read, so they must be turned away before the first one is
    // fetched.
    if (!caps || gst_caps_is_empty(caps.get()) || probability < kMinProbability)
        return type;
    const GstStructure *structure = gst_caps_get_structure(caps.get(), 0);
    // The structure belongs to caps, so its name is copied. found is set even when the type turns
    // out not to be audio, so that a message can name it.
    type.found = gst_structure_get_name(structure);
    if (type.found == "audio/mpeg") {
        // MPEG-2/4 AAC in ADTS frames, not MP3.
        int version = 1;
        // Leaves version at 1 when the field is absent, and the bytes then count as MP3 through
        // the table.
        gst_structure_get_int(structure, "mpegversion", &version);
        if (version != 1) {
            type.contentType = "audio/aac";
            type.extension = "aac";
            type.audio = true;
            return type;
        }
    }
    for (const KnownAudioType &known : kKnownAudioTypes) {
        if (type.found == known.mediaType) {
            type.contentType = known.contentType;
            type.extension = known.extension;
            type.audio = true;
            return type;
        }
    }
    if (type.found.rfind("audio/", 0) == 0) {
        type.contentType = type.found;
        type.extension = subtypeExtension(type.found);
        type.audio = true;
    }
    return type;
}

std::string audioExtension(const std::string &contentType)
{
    // AAC has no row in the table, as findAudioType() tells it from MP3 by version and not by
    // name.
    if (contentType == "audio/aac")
        return "aac";
    for (const KnownAudioType &known : kKnownAudioTypes)
        if (contentType == known.contentType)
            return known.extension;
    return subtypeExtension(contentType);
}

} // namespace wavelorn::devservice
