#pragma once

#include "http/api_error.h"
#include "recordings/audio_type.h"
#include "recordings/multipart_reader.h"
#include "recordings/recording.h"
#include "recordings/recording_files.h"

#include <memory>
#include <optional>
#include <string>

namespace wavelorn::devservice {

class RecordingsStore;

// The parts of a recording upload as they stream in: "metadata" (the recording's JSON, checked
// as soon as it is whole) and "audio" (written to a partial file once its first bytes are
// found to be audio). Other parts are skipped. The first refusal stops reading.
class UploadParts
{
public:
    static constexpr std::size_t kMaxMetadataBytes = 64 * 1024;

    UploadParts(const RecordingFiles &files, RecordingsStore &store, std::string owner, std::string id,
                const std::string &boundary);

    // A receiver of the raw body: false once refused.
    bool feed(const char *data, std::size_t size);

    // After the body: why it is refused, if it is.
    const std::optional<ApiError> &refusal() const { return m_refusal; }
    // The closing boundary was read, both parts were there and the audio is in its partial file.
    bool complete() const;
    const std::optional<Recording> &metadata() const { return m_metadata; }
    PartialFile &audio() { return *m_audio; }
    const AudioType &audioType() const { return m_type; }
    const std::string &audioFilename() const { return m_audioFilename; }

private:
    enum class Part { None, Metadata, Audio, Other };

    bool partBegins(const MultipartPart &part);
    bool partData(const char *data, std::size_t size);
    bool partEnds();
    bool takeMetadata();
    bool sniffAudio();
    bool refuse(int status, std::string message);

    const RecordingFiles &m_files;
    RecordingsStore &m_store;
    std::string m_owner;
    std::string m_id;
    MultipartReader m_reader;
    Part m_part = Part::None;
    bool m_metadataSeen = false;
    std::string m_metadataText;
    std::optional<Recording> m_metadata;
    bool m_audioSeen = false;
    bool m_audioEnded = false;
    std::string m_head; // the audio's first bytes, until their type is known
    std::unique_ptr<PartialFile> m_audio;
    AudioType m_type;
    std::string m_audioFilename;
    std::optional<ApiError> m_refusal;
};

} // namespace wavelorn::devservice
