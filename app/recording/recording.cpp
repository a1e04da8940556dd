/*
 * Converts recordings, folders and search hits from JSON, writes recordings back to it, and gives
 * recordings their display texts and sort order. Each fromJson() fills a local value through the
 * helpers at the top, so a FormatError leaves the caller with nothing half read. Times pass
 * through parseRecordingTime() and recordingTimeText(), which keep UTC instants apart from local
 * wall-clock times. Sorting falls back on displayTitle() and then on the start time, so recordings
 * without an artist or album still get a useful order.
 */
#include "recording/recording.h"

#include "catalogue/json_fields.h"
#include "core/errors.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace wavelorn {

namespace {

// One set of keys for reading and writing, so that the two directions cannot drift apart.
const QLatin1String kId("id"), kFilePath("filePath"), kStationName("stationName"), kStationuuid("stationuuid"),
    kTrackTitle("trackTitle"), kArtist("artist"), kAlbum("album"), kDescription("description"), kTags("tags"),
    kCodec("codec"), kStreamContentType("streamContentType"), kBitrate("bitrate"), kStartedAt("startedAt"),
    kEndedAt("endedAt"), kFileSize("fileSize"), kSource("source"), kOriginalFilename("originalFilename"),
    kFolderId("folderId"), kName("name"), kParentId("parentId"), kSnippet("snippet"), kMatchedIn("matchedIn");

// Refuses only what optionalText() reports as absent; an empty string it returns would pass.
QString requiredText(const QJsonObject &json, QLatin1String key)
{
    const std::optional<QString> value = json::optionalText(json, key);
    if (!value)
        throw FormatError(QStringLiteral("Field %1 is missing").arg(key));
    return *value;
}

// Absent and null read as an empty list. One item that is not text rejects the whole list instead
// of being dropped.
QStringList textList(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw FormatError(QStringLiteral("Field %1 is not a list").arg(key));
    QStringList out;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            throw FormatError(QStringLiteral("Field %1 holds a value that is not text").arg(key));
        out.append(item.toString());
    }
    return out;
}

// Absent and null read as 0. A JSON 12.0 is accepted as 12, while 12.5 or the text "12" raises
// FormatError.
qint64 wholeNumber64(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    // Anything that is no number becomes NaN rather than 0, so it cannot pass for a real zero.
    const double number = value.toDouble(std::nan(""));
    // 2^53: beyond it a JSON number is no longer exact.
    if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9007199254740992.0)
        throw FormatError(QStringLiteral("Field %1 is not a whole number").arg(key));
    return qint64(number);
}

// Only an absent time gives nullopt: text that is present but no date raises FormatError from
// parseRecordingTime().
std::optional<QDateTime> optionalTime(const QJsonObject &json, QLatin1String key)
{
    const std::optional<QString> text = json::optionalText(json, key);
    if (!text)
        return std::nullopt;
    return parseRecordingTime(*text);
}

QString lower(const QString &text)
{
    return text.toLower();
}

// Compares code units, not by the rules of a language: the order is the same under each locale,
// but "é" sorts after "z".
int compareText(const QString &a, const QString &b)
{
    return QString::compare(lower(a), lower(b));
}

// The later time gives -1 and goes first. QDateTime compares instants, so a UTC and a local value
// for the same moment are equal.
int compareNewestFirst(const QDateTime &a, const QDateTime &b)
{
    return a == b ? 0 : (a > b ? -1 : 1);
}

// Non-empty values first, then lower-cased ascending.
int compareFilled(const QString &a, const QString &b)
{
    // When just one is empty it goes last, whatever the other holds. Two empty ones tie, which
    // leaves the order to the caller's next criterion.
    if (a.isEmpty() != b.isEmpty())
        return a.isEmpty() ? 1 : -1;
    return a.isEmpty() ? 0 : compareText(a, b);
}

} // namespace

QString recordingSourceName(RecordingSource source)
{
    switch (source) {
    case RecordingSource::upload: return QStringLiteral("upload");
    case RecordingSource::mic: return QStringLiteral("mic");
    // Leaves the switch for the return below, which also gives a name to a value outside the enum.
    case RecordingSource::stream: break;
    }
    return QStringLiteral("stream");
}

RecordingSource recordingSourceFromName(const QString &name)
{
    if (name == QLatin1String("upload"))
        return RecordingSource::upload;
    if (name == QLatin1String("mic"))
        return RecordingSource::mic;
    return RecordingSource::stream;
}

QString recordingTimeText(const QDateTime &time)
{
    // An offset of zero is UTC too and gets the "Z". Anything else, a +02:00 value included, is
    // converted to this machine's wall clock and written without a mark.
    const bool utc = time.timeSpec() == Qt::UTC || (time.timeSpec() == Qt::OffsetFromUTC && time.offsetFromUtc() == 0);
    const QDateTime shown = utc ? time.toUTC() : time.toLocalTime();
    // QDateTime holds milliseconds: the microsecond digits are always zero and so never written.
    QString text = shown.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (utc)
        text += QLatin1Char('Z');
    return text;
}

QDateTime parseRecordingTime(const QString &text)
{
    QString trimmed = text.trimmed();
    // Qt reads at most milliseconds: drop further fraction digits the service may write.
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
    // "12:00:05.123456Z" becomes "12:00:05.123Z"; a fraction of three digits or fewer stays as it
    // is.
    trimmed.replace(fraction, QStringLiteral("\\1"));
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        throw FormatError(QStringLiteral("Not a date and time: %1").arg(text.left(40)));
    // Looks only at the end and wants four digits, so the "-01" that ends a bare date does not
    // pass for an offset.
    static const QRegularExpression offset(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    // Converts the instant: 14:00 at +02:00 becomes 12:00 UTC.
    if (offset.match(trimmed).hasMatch())
        return time.toUTC();
    // Keeps the digits as read and takes them as this machine's wall clock; nothing is shifted.
    time.setTimeSpec(Qt::LocalTime);
    return time;
}

Recording Recording::fromJson(const QJsonObject &json)
{
    Recording r;
    r.id = requiredText(json, kId);
    r.filePath = json::optionalText(json, kFilePath);
    r.stationName = json::text(json, kStationName);
    r.stationuuid = json::text(json, kStationuuid);
    r.trackTitle = json::text(json, kTrackTitle);
    r.artist = json::text(json, kArtist);
    r.album = json::text(json, kAlbum);
    r.description = json::text(json, kDescription);
    r.tags = textList(json, kTags);
    r.codec = json::text(json, kCodec);
    r.streamContentType = json::text(json, kStreamContentType);
    r.bitrate = json::integer(json, kBitrate);
    const std::optional<QDateTime> started = optionalTime(json, kStartedAt);
    // A start time cannot be defaulted: sorting and durationMs() both compute with it.
    if (!started)
        throw FormatError(QStringLiteral("Field startedAt is missing"));
    r.startedAt = *started;
    r.endedAt = optionalTime(json, kEndedAt);
    r.fileSize = wholeNumber64(json, kFileSize);
    r.source = recordingSourceFromName(json::text(json, kSource));
    r.originalFilename = json::text(json, kOriginalFilename);
    r.folderId = json::optionalText(json, kFolderId);
    return r;
}

QJsonObject Recording::toJson(bool forUpload) const
{
    QJsonObject json;
    json.insert(kId, id);
    if (filePath && !forUpload)
        json.insert(kFilePath, *filePath);
    json.insert(kStationName, stationName);
    json.insert(kStationuuid, stationuuid);
    json.insert(kTrackTitle, trackTitle);
    // An empty artist or album leaves its key out, whereas description, tags and codec are written
    // even when empty.
    if (!artist.isEmpty())
        json.insert(kArtist, artist);
    if (!album.isEmpty())
        json.insert(kAlbum, album);
    json.insert(kDescription, description);
    json.insert(kTags, QJsonArray::fromStringList(tags));
    json.insert(kCodec, codec);
    if (!streamContentType.isEmpty())
        json.insert(kStreamContentType, streamContentType);
    json.insert(kBitrate, bitrate);
    json.insert(kStartedAt, recordingTimeText(startedAt));
    if (endedAt)
        json.insert(kEndedAt, recordingTimeText(*endedAt));
    // A double is exact up to 2^53, the same bound that wholeNumber64() accepts when reading.
    json.insert(kFileSize, double(fileSize));
    json.insert(kSource, recordingSourceName(source));
    if (!originalFilename.isEmpty())
        json.insert(kOriginalFilename, originalFilename);
    if (folderId)
        json.insert(kFolderId, *folderId);
    return json;
}

// Falls back from track to station to file name; the result is empty only when all three are.
QString Recording::displayTitle() const
{
    if (!trackTitle.isEmpty())
        return trackTitle;
    if (!stationName.isEmpty())
        return stationName;
    return originalFilename;
}

// Artist and album when either is known, otherwise the first of station and file name that is not
// already the title. With no track title the station name is the title, so the file name is tried
// next.
QString Recording::displaySubtitle() const
{
    QStringList parts;
    if (!artist.isEmpty())
        parts.append(artist);
    if (!album.isEmpty())
        parts.append(album);
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" · "));
    const QString title = displayTitle();
    if (!stationName.isEmpty() && stationName != title)
        return stationName;
    if (!originalFilename.isEmpty() && originalFilename != title)
        return originalFilename;
    return QString();
}

// No value while the end is unknown. An end before the start gives a negative number, as nothing
// clamps it.
std::optional<qint64> Recording::durationMs() const
{
    if (!endedAt)
        return std::nullopt;
    return startedAt.msecsTo(*endedAt);
}

RecordingFolder RecordingFolder::fromJson(const QJsonObject &json)
{
    RecordingFolder folder;
    folder.id = requiredText(json, kId);
    folder.name = json::text(json, kName);
    folder.parentId = json::optionalText(json, kParentId);
    return folder;
}

RecordingSearchHit RecordingSearchHit::fromJson(const QJsonObject &json)
{
    RecordingSearchHit hit;
    hit.id = requiredText(json, kId);
    hit.snippet = json::text(json, kSnippet);
    json::optionalText(json, kMatchedIn); // must be text when present; not kept
    return hit;
}

QString recordingSortName(RecordingSort sort)
{
    switch (sort) {
    case RecordingSort::title: return QStringLiteral("title");
    case RecordingSort::artist: return QStringLiteral("artist");
    case RecordingSort::album: return QStringLiteral("album");
    case RecordingSort::newest: break;
    }
    return QStringLiteral("newest");
}

// Searches through recordingSortName(), so the names are spelled in one place. A new sort must be
// added to this list too, or its name is not found. The match is case-sensitive.
std::optional<RecordingSort> recordingSortFromName(const QString &name)
{
    for (RecordingSort sort : {RecordingSort::newest, RecordingSort::title, RecordingSort::artist, RecordingSort::album})
        if (recordingSortName(sort) == name)
            return sort;
    return std::nullopt;
}

// The chosen key decides, then the title, then the newer start. Two recordings without an artist
// tie in the artist sort and so are ordered by title. In the title sort the second step repeats
// the first and changes nothing.
int compareRecordings(RecordingSort sort, const Recording &a, const Recording &b)
{
    int order = 0;
    switch (sort) {
    case RecordingSort::newest: order = compareNewestFirst(a.startedAt, b.startedAt); break;
    case RecordingSort::title: order = compareText(a.displayTitle(), b.displayTitle()); break;
    case RecordingSort::artist: order = compareFilled(a.artist, b.artist); break;
    case RecordingSort::album: order = compareFilled(a.album, b.album); break;
    }
    if (order == 0)
        order = compareText(a.displayTitle(), b.displayTitle());
    if (order == 0)
        order = compareNewestFirst(a.startedAt, b.startedAt);
    return order;
}

void sortRecordings(QList<Recording> &recordings, RecordingSort sort)
{
    // Stable, so recordings equal in all keys keep their order when the list is sorted again. The
    // test must be "< 0": with "<= 0" two equal ones would each go before the other, which the
    // algorithm does not allow.
    std::stable_sort(recordings.begin(), recordings.end(),
                     [sort](const Recording &a, const Recording &b) { return compareRecordings(sort, a, b) < 0; });
}

} // namespace wavelorn
