#pragma once

#include "api/api_base.h"
#include "recording/recording.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace wavelorn {

// An upload the service refused. error is the service's own reason when it gave one.
class UploadFailed : public HttpError
{
public:
    UploadFailed(int status, QString error);
    const QString &error() const noexcept { return m_error; }

private:
    QString m_error;
};

// Each field given changes that field; moveToRoot takes the recordings out of every folder.
struct RecordingBulkChange
{
    std::optional<QStringList> addTags;
    bool deleteRecordings = false; // wins over every other change
    std::optional<QString> folderId;
    bool moveToRoot = false;
};

struct RecordingChange
{
    std::optional<QString> trackTitle;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> stationName;
    std::optional<QString> description;
    std::optional<QStringList> tags;
    std::optional<QString> folderId;
    bool moveToRoot = false;
};

struct RecordingFolderChange
{
    std::optional<QString> name;
    std::optional<QString> parentId;
    bool moveToRoot = false;
};

// When and how often the service records a station: startsAt is an instant, repeatDays a
// weekday bit mask, timeZone an IANA name.
struct RecordingScheduleTimes
{
    QDateTime startsAt;
    Duration duration{};
    int repeatDays = 0;
    QString timeZone;
};

struct SignedAudioUrl
{
    QString url;
    QString contentType;
    bool stream = false; // still being written

    friend bool operator==(const SignedAudioUrl &, const SignedAudioUrl &) = default;
};

// A recording's audio as it streams in, for export.
struct RecordingDownload
{
    std::unique_ptr<HttpStream> body;
    std::optional<QString> filename;
    std::optional<qint64> length;
};

// The listener's recordings, folders and schedules under /api/recordings. Every call takes the
// access token (session) first and raises the base's errors, with the service's answer in the
// text where it explains a refused change.
class RecordingsApi : public ApiBase
{
public:
    static constexpr Duration requestLimit = std::chrono::seconds(30);
    // An upload has no limit on its whole length: every pause in sending, and the wait for the
    // answer after the last byte, is bounded by this instead.
    static constexpr Duration uploadPauseLimit = std::chrono::seconds(30);
    static constexpr int waveformBuckets = 2000;

    RecordingsApi(QString baseUrl, std::shared_ptr<HttpClient> client);

    QCoro::Task<QList<Recording>> list(QString session) const;
    QCoro::Task<QList<RecordingSearchHit>> search(QString session, QString q) const;
    QCoro::Task<int> bulk(QString session, QStringList ids, RecordingBulkChange change) const;

    QCoro::Task<QList<RecordingFolder>> listFolders(QString session) const;
    QCoro::Task<RecordingFolder> createFolder(QString session, QString name, std::optional<QString> parentId) const;
    QCoro::Task<RecordingFolder> updateFolder(QString session, QString id, RecordingFolderChange change) const;
    QCoro::Task<int> deleteFolder(QString session, QString id, bool deleteContents) const;

    QCoro::Task<QList<QJsonObject>> listSchedules(QString session) const;
    QCoro::Task<QJsonObject> createSchedule(QString session, QString stationuuid, RecordingScheduleTimes times) const;
    QCoro::Task<QJsonObject> updateSchedule(QString session, QString id, RecordingScheduleTimes times) const;
    QCoro::Task<int> cancelSchedule(QString session, QString id, bool series) const;

    QCoro::Task<Recording> updateMetadata(QString session, QString id, RecordingChange change) const;
    QCoro::Task<> remove(QString session, QString id) const;
    QCoro::Task<Recording> crop(QString session, QString id, double startSec, double endSec) const;
    QCoro::Task<QList<double>> waveform(QString session, QString id) const;
    QCoro::Task<SignedAudioUrl> signedAudioUrl(QString session, QString id) const;

    // A self-contained address for a player: the token always rides in the query.
    QUrl audioUrl(const QString &session, const QString &id) const;
    QUrl audioUri(const QString &id, bool download = false) const;
    // Raises "HTTP {status}" for a refusal; the body is left to the caller to read.
    QCoro::Task<RecordingDownload> openDownload(QString session, QString id) const;

    // Sends the file as the recording's audio with its metadata (never its local path).
    // onProgress gets the bytes of the file sent so far. Raises UploadFailed for a refusal.
    QCoro::Task<Recording> uploadStream(QString session, Recording recording, QString filePath, QString filename,
                                        std::function<void(qint64)> onProgress = {}) const;

private:
    QUrl recordingUrl(const QString &session, const QString &id, const QString &tail = {},
                      const std::optional<QueryMap> &query = std::nullopt) const;
    QCoro::Task<QJsonObject> sendForObject(QByteArray method, QUrl url, std::optional<QJsonObject> body,
                                           bool includeBody) const;
};

} // namespace wavelorn
