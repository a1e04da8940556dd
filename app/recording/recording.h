#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace wavelorn {

enum class RecordingSource { stream, upload, mic };

QString recordingSourceName(RecordingSource source);
// "upload" and "mic" by name; anything else, absent included, is a stream recording.
RecordingSource recordingSourceFromName(const QString &name);

// One recording: a captured stream, a microphone recording or an uploaded file. Kept on the
// service; filePath is set only on this machine while the file waits to be uploaded.
struct Recording
{
    QString id;
    std::optional<QString> filePath;
    QString stationName;
    QString stationuuid;
    QString trackTitle;
    QString artist;
    QString album;
    QString description;
    QStringList tags;
    QString codec;
    QString streamContentType;
    int bitrate = 0;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    qint64 fileSize = 0;
    RecordingSource source = RecordingSource::stream;
    QString originalFilename;
    std::optional<QString> folderId;

    // Strict: a missing id or startedAt, or a field of the wrong type, raises FormatError.
    static Recording fromJson(const QJsonObject &json);
    // The service's shape, optional keys only when they hold something. filePath is left out
    // when forUpload is set: a local path says nothing to the service and names the user's home.
    QJsonObject toJson(bool forUpload = false) const;

    QString displayTitle() const;
    QString displaySubtitle() const;
    std::optional<qint64> durationMs() const;

    friend bool operator==(const Recording &, const Recording &) = default;
};

// Date-times as the service reads them: milliseconds always, microseconds only when not zero,
// "Z" for a UTC value, none for local wall-clock time.
QString recordingTimeText(const QDateTime &time);
// ISO 8601; with "Z" or an offset a UTC instant, without one local time. Raises FormatError.
QDateTime parseRecordingTime(const QString &text);

struct RecordingFolder
{
    QString id;
    QString name;
    std::optional<QString> parentId;

    static RecordingFolder fromJson(const QJsonObject &json);
    friend bool operator==(const RecordingFolder &, const RecordingFolder &) = default;
};

struct RecordingSearchHit
{
    QString id;
    QString snippet;

    static RecordingSearchHit fromJson(const QJsonObject &json);
    friend bool operator==(const RecordingSearchHit &, const RecordingSearchHit &) = default;
};

enum class RecordingSort { newest, title, artist, album };

QString recordingSortName(RecordingSort sort);
std::optional<RecordingSort> recordingSortFromName(const QString &name);
// Negative when a goes before b.
int compareRecordings(RecordingSort sort, const Recording &a, const Recording &b);
void sortRecordings(QList<Recording> &recordings, RecordingSort sort);

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::Recording)
