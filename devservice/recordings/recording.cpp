/*
 * Shapes recordings and folders as the JSON the routes answer, and checks the ids and timestamps
 * that come in as text. Both parsers answer nullopt for bad text instead of throwing, so each
 * caller chooses its own error. Times go out through timestampText() and come in through
 * parseTimestamp(), which reads that form back to the same millisecond.
 */
#include "recordings/recording.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

namespace wavelorn::devservice {

namespace {

QString fromUtf8Text(const std::string &text)
{
    return QString::fromStdString(text);
}

QJsonValue textOrNullJson(const std::string &text)
{
    // An empty id stands for the root and goes out as null; folderIdField() maps null back to an
    // empty text.
    return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(fromUtf8Text(text));
}

bool isUuidHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

QJsonObject recordingJson(const Recording &r)
{
    QJsonArray tags;
    for (const std::string &tag : r.tags)
        tags.append(fromUtf8Text(tag));
    return QJsonObject{
        {QStringLiteral("id"), fromUtf8Text(r.id)},
        {QStringLiteral("stationName"), fromUtf8Text(r.stationName)},
        {QStringLiteral("stationuuid"), fromUtf8Text(r.stationuuid)},
        {QStringLiteral("trackTitle"), fromUtf8Text(r.trackTitle)},
        {QStringLiteral("artist"), fromUtf8Text(r.artist)},
        {QStringLiteral("album"), fromUtf8Text(r.album)},
        {QStringLiteral("description"), fromUtf8Text(r.description)},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("codec"), fromUtf8Text(r.codec)},
        {QStringLiteral("streamContentType"), fromUtf8Text(r.streamContentType)},
        {QStringLiteral("bitrate"), qint64(r.bitrate)},
        {QStringLiteral("startedAt"), fromUtf8Text(timestampText(r.startedAtMs))},
        {QStringLiteral("endedAt"),
         r.endedAtMs ? QJsonValue(fromUtf8Text(timestampText(*r.endedAtMs))) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("fileSize"), qint64(r.fileSize)},
        {QStringLiteral("source"), fromUtf8Text(r.source)},
        {QStringLiteral("originalFilename"), fromUtf8Text(r.originalFilename)},
        {QStringLiteral("folderId"), textOrNullJson(r.folderId)},
    };
}

QJsonObject folderJson(const RecordingFolder &folder)
{
    return QJsonObject{{QStringLiteral("id"), fromUtf8Text(folder.id)},
                       {QStringLiteral("name"), fromUtf8Text(folder.name)},
                       {QStringLiteral("parentId"), textOrNullJson(folder.parentId)}};
}

std::optional<std::string> recordingId(const std::string &text)
{
    if (text.size() != 36)
        return std::nullopt;
    std::string id = text;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // The groups 8-4-4-4-12 put the dashes at 8, 13, 18 and 23, each one past the end of a
        // group.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? id[i] != '-' : !isUuidHexDigit(id[i]))
            return std::nullopt;
        // One UUID must have one spelling, because RecordingFiles::pathOf() refuses an id that
        // differs from this result.
        if (id[i] >= 'A' && id[i] <= 'F')
            id[i] = char(id[i] - 'A' + 'a');
    }
    return id;
}

std::string timestampText(std::int64_t ms)
{
    // The Z in the format is a quoted literal, so the time itself must be in UTC for it to be
    // true: 0 gives 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"))
        .toStdString();
}

std::optional<std::int64_t> parseTimestamp(const std::string &text)
{
    QString trimmed = QString::fromStdString(text).trimmed();
    // Nine fraction digits and an offset, as in 2024-05-01T20:15:00.123456789+02:00, take 35
    // characters.
    if (trimmed.size() > 40)
        return std::nullopt;
    // Qt reads at most milliseconds; finer digits are dropped.
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
    // Cut, not rounded: ".9999Z" becomes ".999Z" and cannot carry into the next second.
    trimmed.replace(fraction, QStringLiteral("\\1"));
    static const QRegularExpression offset(QStringLiteral("(Z|[+-]\\d{2}(:?\\d{2})?)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}"));
    // Qt would also accept a date alone, as midnight; this demands hours and minutes.
    if (!dateTime.match(trimmed).hasMatch())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // Qt takes a time without an offset as local. The same date and clock time are relabelled as
    // UTC, not converted, so 20:15 stays 20:15.
    if (!offset.match(trimmed).hasMatch())
        time = QDateTime(time.date(), time.time(), QTimeZone::utc());
    return time.toMSecsSinceEpoch();
}

} // namespace wavelorn::devservice
