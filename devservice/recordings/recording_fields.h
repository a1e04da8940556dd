#pragma once

#include "recordings/recording.h"

#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// What a listener may set on a recording: the metadata part of an upload, or a PATCH body.
// Every field is checked: ApiError(400) names the first bad one. Unknown fields (a "filePath"
// among them) are dropped.

// The upload's metadata over a fresh recording (id, owner, size and type are the service's).
// An absent "originalFilename" takes the audio part's file name.
Recording recordingFromMetadata(const QJsonObject &metadata);

struct RecordingPatch
{
    std::optional<std::string> trackTitle;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> stationName;
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> folderId; // empty: the root
};
RecordingPatch recordingPatch(const QJsonObject &body);
void applyPatch(Recording &recording, const RecordingPatch &patch);

struct BulkChange
{
    std::vector<std::string> ids;
    bool remove = false;
    std::optional<std::string> folderId; // empty: the root
    std::vector<std::string> addTags;
};
BulkChange bulkChange(const QJsonObject &body);

// A folder or parent id field: nullopt when absent, "" for null (the root), else a valid id.
std::optional<std::string> folderIdField(const QJsonObject &body, const char *key);
// A folder name: trimmed, 1 to 100 characters, no control characters.
std::string folderName(const QJsonValue &value);

// A text as single-line fields keep it: control characters as spaces, trimmed, cut to length.
std::string singleLineText(const std::string &text);

// Tags as stored: trimmed, without empty ones or repeats (ignoring case), at most kMaxTags.
std::vector<std::string> mergedTags(const std::vector<std::string> &tags, const std::vector<std::string> &more);

} // namespace wavelorn::devservice
