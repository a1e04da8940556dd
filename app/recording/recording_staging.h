#pragma once

#include "core/registry.h"
#include "recording/recording.h"

#include <QList>
#include <QString>

namespace wavelorn {

// The folder where captured files wait until the service has them. Each finished file gets a
// sidecar "<file>.json" holding its Recording, so a file whose upload failed can be sent again
// with its titles and times after a restart.
class RecordingStaging
{
public:
    explicit RecordingStaging(QString folder) : m_folder(std::move(folder)) {}

    const QString &folder() const { return m_folder; }
    // Creates the folder with its parents; false when that fails.
    bool ensureFolder() const;
    // Writes the sidecar of a finished file (recording.filePath must be set).
    bool stage(const Recording &recording) const;
    // Finished files still waiting, oldest first. A sidecar whose audio is gone is removed; a
    // sidecar that cannot be read is left alone (and skipped), never deleted with its audio.
    QList<Recording> waiting() const;
    // Removes the file and its sidecar once the service has the recording.
    void remove(const Recording &recording) const;

    static QString sidecarPath(const QString &audioPath);

private:
    QString m_folder;
};

// The application's data location + "/recordings"; tests override it with a temp folder.
extern const Provider<QString> recordingStagingFolderProvider;

} // namespace wavelorn
