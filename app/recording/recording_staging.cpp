/*
 * Keeps the captured files and their sidecars in step on disk. stage writes a sidecar once the
 * audio is finished, waiting rebuilds the list from the sidecars found in the folder, and remove
 * deletes the pair. The disk is the only record, so the list survives a restart, and audio without
 * a sidecar is not listed.
 */
#include "recording/recording_staging.h"

#include "recording/recording_logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace wavelorn {

bool RecordingStaging::ensureFolder() const
{
    return QDir().mkpath(m_folder);
}

QString RecordingStaging::sidecarPath(const QString &audioPath)
{
    return audioPath + QStringLiteral(".json");
}

bool RecordingStaging::stage(const Recording &recording) const
{
    if (!recording.filePath)
        return false;
    // QSaveFile writes to a temporary file and renames it on commit, so a crash midway leaves no
    // half-written sidecar. A failed write also makes commit return false.
    QSaveFile file(sidecarPath(*recording.filePath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(recording.toJson()).toJson(QJsonDocument::Compact));
    return file.commit();
}

QList<Recording> RecordingStaging::waiting() const
{
    QList<Recording> found;
    const QDir dir(m_folder);
    const QStringList sidecars = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : sidecars) {
        const QString sidecar = dir.filePath(name);
        // Drops the five characters of ".json": "a.mp3.json" gives "a.mp3". This must match
        // sidecarPath.
        const QString audio = sidecar.chopped(5);
        if (!QFileInfo::exists(audio)) {
            QFile::remove(sidecar);
            continue;
        }
        QFile file(sidecar);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Reads at most 1 MiB (1 << 20 bytes).
        const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20));
        try {
            Recording recording = Recording::fromJson(document.object());
            // The file may have been moved with its folder: the path beside the sidecar holds.
            recording.filePath = audio;
            found.append(recording);
        } catch (const std::exception &error) {
            qCWarning(lcRecording) << "Unreadable staged recording" << name << error.what();
        }
    }
    // Stable, so recordings with the same start keep the name order of the folder listing.
    std::stable_sort(found.begin(), found.end(),
                     [](const Recording &a, const Recording &b) { return a.startedAt < b.startedAt; });
    return found;
}

void RecordingStaging::remove(const Recording &recording) const
{
    if (!recording.filePath)
        return;
    // The sidecar goes first: a file whose removal fails is then not sent again.
    QFile::remove(sidecarPath(*recording.filePath));
    QFile audio(*recording.filePath);
    if (audio.exists() && !audio.remove())
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Failed to delete local recording file: %1").arg(audio.errorString());
}

const Provider<QString> recordingStagingFolderProvider{QStringLiteral("recordingStagingFolder"), [](Ref &) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recordings"));
}};

} // namespace wavelorn
