#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace wavelorn {

// The capture in progress, if any: the one published state of the recording controller. A
// capture that ended by itself leaves idle with a one-line notice for the listener.
class ActiveRecordingState
{
    Q_GADGET
    Q_PROPERTY(Status status MEMBER status CONSTANT)
    Q_PROPERTY(bool recording READ isRecording CONSTANT)
    Q_PROPERTY(QString stationuuid READ stationuuidText CONSTANT)
    Q_PROPERTY(QString currentTrackTitle READ currentTrackTitleText CONSTANT)
    Q_PROPERTY(qint64 bytesWritten MEMBER bytesWritten CONSTANT)
    Q_PROPERTY(QDateTime startedAt READ startedAtOrInvalid CONSTANT)
    Q_PROPERTY(QString lastError MEMBER lastError CONSTANT)
    Q_PROPERTY(QString endedNote MEMBER endedNote CONSTANT)
    Q_PROPERTY(QString notice READ notice CONSTANT)
public:
    enum class Status { Idle, Recording };
    Q_ENUM(Status)

    Status status = Status::Idle;
    std::optional<QString> stationuuid;
    std::optional<QString> currentTrackTitle;
    qint64 bytesWritten = 0;
    std::optional<QDateTime> startedAt;
    // Why the last capture failed (it could not connect or not write); "" otherwise.
    QString lastError;
    // The last capture ended by itself: the station stopped sending.
    QString endedNote;

    bool isRecording() const { return status == Status::Recording; }
    bool isRecording(const QString &uuid) const { return isRecording() && stationuuid == uuid; }
    QString stationuuidText() const { return stationuuid.value_or(QString()); }
    QString currentTrackTitleText() const { return currentTrackTitle.value_or(QString()); }
    QDateTime startedAtOrInvalid() const { return startedAt.value_or(QDateTime()); }
    // What the listener is told once: the failure, else the note.
    QString notice() const { return lastError.isEmpty() ? endedNote : lastError; }

    friend bool operator==(const ActiveRecordingState &, const ActiveRecordingState &) = default;
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::ActiveRecordingState)
