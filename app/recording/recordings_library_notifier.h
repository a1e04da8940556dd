#pragma once

#include "core/async_value.h"
#include "core/generation.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "core/single_flight.h"
#include "recording/recording.h"
#include "recording/recording_staging.h"
#include "recording/recordings_api.h"

#include <QCoro/QCoroTask>
#include <QSet>

namespace wavelorn {

using RecordingsLibraryState = AsyncValue<QList<Recording>>;

// The listener's recordings as the service keeps them, in the service's order (screens sort),
// and the upload of finished recordings. Every change is made on the service and followed by a
// reload. Signed out, the list is empty and changes fail with "Not logged in". Files wait in
// the staging folder until the service has them; those left over from a failed upload are sent
// again once per sign-in.
class RecordingsLibraryNotifier : public Notifier<RecordingsLibraryState>
{
    Q_OBJECT
    // Staged files the service does not have yet, those being sent included.
    Q_PROPERTY(int pendingUploads READ pendingUploads NOTIFY pendingUploadsChanged)

public:
    explicit RecordingsLibraryNotifier(Registry &registry);

    // The newest load wins: an older one still on its way publishes nothing.
    QCoro::Task<> load();
    // Nothing is asked for below 2 characters (after trimming) or signed out.
    QCoro::Task<QList<RecordingSearchHit>> search(QString text);
    // The count the service applied; 0 for no ids.
    QCoro::Task<int> bulk(QStringList ids, RecordingBulkChange change);
    QCoro::Task<> updateRecording(QString id, RecordingChange change);
    QCoro::Task<> deleteRecording(QString id);
    QCoro::Task<Recording> cropRecording(QString id, double startSec, double endSec);

    // Sends a finished file (recording.filePath) and, once the service has it, deletes the file
    // and its sidecar and reloads. Never raises: a failure is logged and the file stays staged.
    // Signed out, or without a file, nothing happens.
    QCoro::Task<> uploadRecording(Recording recording);
    // Sends every staged leftover, one after another.
    QCoro::Task<> uploadWaiting();

    int pendingUploads() const { return m_pendingUploads; }

Q_SIGNALS:
    void pendingUploadsChanged();

protected:
    void onDispose() override;

private:
    std::optional<QString> accessToken() const;
    QString requireToken() const;
    std::shared_ptr<RecordingsApi> api() const;
    RecordingStaging staging() const;
    QCoro::Task<bool> uploadOne(Recording recording);
    QCoro::Task<> uploadAllWaiting();
    void countPendingUploads();
    void onSignedIn();

    Registry &m_registry;
    GenerationCounter m_loads;
    SingleFlight<void> m_waiting;
    // Files on their way, by absolute path: a file is never sent twice at once.
    QSet<QString> m_uploading;
    int m_pendingUploads = 0;
    Subscription m_account;
    bool m_signedIn = false;
};

} // namespace wavelorn
