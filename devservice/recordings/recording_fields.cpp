/*
 * Turns the JSON a client sends into checked values for new recordings, patches, bulk changes and
 * folder names. Small readers each take one value and throw through badRecordingField() when it is
 * wrong, so a caller gets a complete result or an exception. For optional texts and folder ids, an
 * absent key gives nullopt and leaves the stored value alone, while null gives an empty text that
 * clears it. Tags from every path go through mergedTags(), which gives them their stored form.
 */
#include "recordings/recording_fields.h"

#include "http/api_error.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace wavelorn::devservice {

namespace {

// The character limits count UTF-16 units, as QString::size() does: an emoji outside the basic
// plane counts as two, and the UTF-8 text stored may take more bytes than the limit.
constexpr qsizetype kMaxLineChars = 500;
constexpr qsizetype kMaxDescriptionChars = 10000;
constexpr qsizetype kMaxTagChars = 100;
constexpr std::size_t kMaxTags = 50;
constexpr qsizetype kMaxFolderNameChars = 100;
constexpr qsizetype kMaxIds = 1000;

const char *const kRecordingSources[] = {"stream", "upload", "mic"};

// Never returns, so code after a call can rely on the value having passed the check.
[[noreturn]] void badRecordingField(const char *key, const std::string &why)
{
    throw ApiError(400, std::string("'") + key + "' " + why);
}

// Titles come from stream metadata, where stray control characters are common: they become
// spaces rather than a refused upload.
QString cleanedFieldText(QString text, bool multiLine)
{
    for (QChar &c : text) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
        // Only newline and tab survive in multi-line text; a carriage return does not, so "a\r\nb"
        // becomes "a \nb".
        if (control && !(multiLine && (c == QLatin1Char('\n') || c == QLatin1Char('\t'))))
            c = QLatin1Char(' ');
    }
    // Multi-line text keeps its outer spaces and line breaks.
    return multiLine ? text : text.trimmed();
}

std::optional<std::string> optionalFieldText(const QJsonObject &json, const char *key, bool multiLine = false)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    if (value.isNull())
        return std::string();
    if (!value.isString())
        badRecordingField(key, "must be a text");
    // Cleaned before it is measured, so spaces around a single-line text do not count towards its
    // limit.
    const QString text = cleanedFieldText(value.toString(), multiLine);
    if (text.size() > (multiLine ? kMaxDescriptionChars : kMaxLineChars))
        badRecordingField(key, "is longer than " + std::to_string(multiLine ? kMaxDescriptionChars : kMaxLineChars)
                                   + " characters");
    return text.toStdString();
}

// For fields where absent and null mean the same: both give an empty text.
std::string fieldText(const QJsonObject &json, const char *key, bool multiLine = false)
{
    return optionalFieldText(json, key, multiLine).value_or(std::string());
}

std::vector<std::string> fieldTextList(const QJsonValue &value, const char *key)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        badRecordingField(key, "must be a list of texts");
    const QJsonArray array = value.toArray();
    // Counts the entries as sent, before mergedTags() drops empty and repeated ones: 51 equal tags
    // are refused although one would remain.
    if (std::size_t(array.size()) > kMaxTags)
        badRecordingField(key, "holds more than " + std::to_string(kMaxTags) + " entries");
    std::vector<std::string> out;
    for (const QJsonValue &entry : array) {
        if (!entry.isString())
            badRecordingField(key, "must be a list of texts");
        const QString tag = cleanedFieldText(entry.toString(), false);
        if (tag.size() > kMaxTagChars)
            badRecordingField(key, "holds an entry longer than " + std::to_string(kMaxTagChars) + " characters");
        out.push_back(tag.toStdString());
    }
    return out;
}

std::optional<std::int64_t> optionalFieldTime(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A value that is not a string, such as a number of milliseconds, is refused like a malformed
    // date.
    const auto ms = value.isString() ? parseTimestamp(value.toString().toStdString()) : std::nullopt;
    if (!ms)
        badRecordingField(key, "must be an ISO 8601 date and time, such as 2024-05-01T20:15:00.000Z");
    return ms;
}

std::int64_t fieldBitrate(const QJsonObject &json)
{
    const QJsonValue value = json.value(QLatin1String("bitrate"));
    if (value.isUndefined() || value.isNull())
        return 0;
    // A value that is not a number reads as -1 and is refused. The floor comparison turns away
    // 128.5 but lets 128.0 pass, and the upper bound keeps the cast below in range.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 100000 || std::floor(number) != number)
        badRecordingField("bitrate", "must be a whole number from 0 to 100000");
    return std::int64_t(number);
}

} // namespace

Recording recordingFromMetadata(const QJsonObject &metadata)
{
    Recording r;
    r.stationName = fieldText(metadata, "stationName");
    r.stationuuid = fieldText(metadata, "stationuuid");
    r.trackTitle = fieldText(metadata, "trackTitle");
    r.artist = fieldText(metadata, "artist");
    r.album = fieldText(metadata, "album");
    r.description = fieldText(metadata, "description", true);
    // Merging with an empty list is how one list gets trimmed and freed of repeats.
    r.tags = mergedTags(fieldTextList(metadata.value(QLatin1String("tags")), "tags"), {});
    r.codec = fieldText(metadata, "codec");
    r.streamContentType = fieldText(metadata, "streamContentType");
    r.bitrate = fieldBitrate(metadata);
    const auto started = optionalFieldTime(metadata, "startedAt");
    if (!started)
        badRecordingField("startedAt", "is required");
    r.startedAtMs = *started;
    r.endedAtMs = optionalFieldTime(metadata, "endedAt");
    // Equal times pass, so a recording may have zero length.
    if (r.endedAtMs && *r.endedAtMs < r.startedAtMs)
        badRecordingField("endedAt", "is before startedAt");
    // An absent, null or empty source leaves the default "stream" of a fresh Recording.
    if (const auto source = optionalFieldText(metadata, "source"); source && !source->empty()) {
        if (std::find(std::begin(kRecordingSources), std::end(kRecordingSources), *source) == std::end(kRecordingSources))
            badRecordingField("source", "must be one of stream, upload, mic");
        r.source = *source;
    }
    r.originalFilename = fieldText(metadata, "originalFilename");
    r.folderId = folderIdField(metadata, "folderId").value_or(std::string());
    return r;
}

RecordingPatch recordingPatch(const QJsonObject &body)
{
    RecordingPatch patch;
    patch.trackTitle = optionalFieldText(body, "trackTitle");
    patch.artist = optionalFieldText(body, "artist");
    patch.album = optionalFieldText(body, "album");
    patch.stationName = optionalFieldText(body, "stationName");
    patch.description = optionalFieldText(body, "description", true);
    // The key is looked for first because fieldTextList() gives an empty list for an absent value
    // as well as for null. Without this, a patch that says nothing about tags would erase them.
    if (body.contains(QLatin1String("tags")))
        patch.tags = mergedTags(fieldTextList(body.value(QLatin1String("tags")), "tags"), {});
    patch.folderId = folderIdField(body, "folderId");
    return patch;
}

// Copies just the fields the patch holds, and an empty text counts as held: {"artist": null}
// clears the artist and leaves the title as it was.
void applyPatch(Recording &r, const RecordingPatch &patch)
{
    const auto take = [](std::string &field, const std::optional<std::string> &value) {
        if (value)
            field = *value;
    };
    take(r.trackTitle, patch.trackTitle);
    take(r.artist, patch.artist);
    take(r.album, patch.album);
    take(r.stationName, patch.stationName);
    take(r.description, patch.description);
    take(r.folderId, patch.folderId);
    if (patch.tags)
        r.tags = *patch.tags;
}

BulkChange bulkChange(const QJsonObject &body)
{
    BulkChange change;
    const QJsonValue ids = body.value(QLatin1String("ids"));
    if (!ids.isArray())
        badRecordingField("ids", "must be a list of recording ids");
    // The limit applies to the list as sent, before malformed ids are dropped below.
    if (ids.toArray().size() > kMaxIds)
        badRecordingField("ids", "holds more than " + std::to_string(kMaxIds) + " ids");
    // An entry that is not a string reads as an empty text, which recordingId() refuses for its
    // length. Repeated ids stay in the list.
    for (const QJsonValue &id : ids.toArray()) {
        // Ids of no recording of the caller's are skipped, malformed ones too.
        if (const auto valid = recordingId(id.toString().toStdString()))
            change.ids.push_back(*valid);
    }
    const QJsonValue remove = body.value(QLatin1String("delete"));
    if (!remove.isUndefined() && !remove.isBool())
        badRecordingField("delete", "must be true or false");
    change.remove = remove.toBool(false);
    const QJsonValue set = body.value(QLatin1String("set"));
    if (!set.isUndefined() && !set.isNull() && !set.isObject())
        badRecordingField("set", "must be an object");
    // An absent or null "set" gives an empty object here, so the two reads below find nothing and
    // ask for no change.
    const QJsonObject changes = set.toObject();
    change.folderId = folderIdField(changes, "folderId");
    change.addTags = mergedTags(fieldTextList(changes.value(QLatin1String("addTags")), "addTags"), {});
    // Tests whether folderId is present, not whether it holds text: {"set": {"folderId": null}} is
    // a move to the root and counts as work. A removal may come with a "set"; both are then passed
    // on.
    if (!change.remove && !change.folderId && change.addTags.empty())
        throw ApiError(400, "nothing to do: give \"delete\": true or a \"set\" with folderId or addTags");
    return change;
}

std::optional<std::string> folderIdField(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    if (value.isNull())
        return std::string();
    // Folder ids have the same form as recording ids and are lower-cased the same way. An empty
    // string is refused; the root is asked for with null.
    const auto id = value.isString() ? recordingId(value.toString().toStdString()) : std::nullopt;
    if (!id)
        badRecordingField(key, "must be a folder id or null");
    return id;
}

std::string folderName(const QJsonValue &value)
{
    if (!value.isString())
        badRecordingField("name", "must be a text");
    // Trimmed before the checks, so a newline at the end is dropped, while one inside the name is
    // refused and not turned into a space.
    const QString name = value.toString().trimmed();
    if (name.isEmpty() || name.size() > kMaxFolderNameChars)
        badRecordingField("name", "must be 1 to " + std::to_string(kMaxFolderNameChars) + " characters long");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            badRecordingField("name", "must not hold control characters");
    return name.toStdString();
}

std::string singleLineText(const std::string &text)
{
    // Too long a text is cut here where optionalFieldText() would refuse it: 600 characters become
    // the first 500.
    return cleanedFieldText(QString::fromStdString(text), false).left(kMaxLineChars).toStdString();
}

// Keeps the order of the lists and the first spelling of each tag: {"Jazz"} with {"jazz", "Live"}
// gives Jazz, Live. Tags beyond kMaxTags are left out without an error, so existing tags, passed
// first, win over added ones.
std::vector<std::string> mergedTags(const std::vector<std::string> &tags, const std::vector<std::string> &more)
{
    std::vector<std::string> out;
    QStringList seen;
    for (const auto *list : {&tags, &more}) {
        for (const std::string &tag : *list) {
            const QString text = QString::fromStdString(tag).trimmed();
            if (text.isEmpty() || seen.contains(text, Qt::CaseInsensitive) || out.size() >= kMaxTags)
                continue;
            seen.append(text);
            out.push_back(text.toStdString());
        }
    }
    return out;
}

} // namespace wavelorn::devservice
