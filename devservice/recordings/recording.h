#pragma once

#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// A stored recording. Texts are UTF-8; times are milliseconds since the epoch (UTC).
struct Recording
{
    std::string id; // a lower-case UUID, unique across listeners
    std::string owner;
    std::string stationName;
    std::string stationuuid;
    std::string trackTitle;
    std::string artist;
    std::string album;
    std::string description;
    std::vector<std::string> tags;
    std::string codec;
    std::string streamContentType;
    std::int64_t bitrate = 0;
    std::int64_t startedAtMs = 0;
    std::optional<std::int64_t> endedAtMs;
    std::int64_t fileSize = 0;
    std::string source = "stream";
    std::string originalFilename;
    std::string folderId;    // empty at the root
    std::string contentType; // of the stored file, as found in its bytes
};

struct RecordingFolder
{
    std::string id;
    std::string name;
    std::string parentId; // empty at the root
};

// The recording as the routes answer (never a path on this machine).
QJsonObject recordingJson(const Recording &recording);
QJsonObject folderJson(const RecordingFolder &folder);

// The id in lower case when the text is a UUID (8-4-4-4-12 hex digits), else nullopt. Nothing
// else names a recording's file.
std::optional<std::string> recordingId(const std::string &text);

// ISO 8601 with milliseconds and "Z".
std::string timestampText(std::int64_t ms);
// ISO 8601 date and time; one without an offset is taken as UTC. Nullopt when malformed.
std::optional<std::int64_t> parseTimestamp(const std::string &text);

} // namespace wavelorn::devservice
