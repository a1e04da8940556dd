/*
 * Runs at most one capture at a time and publishes its progress as the recording state.
 * startRecording() drops the running capture, numbers the new one and gives the service callbacks
 * that carry this number; dropping or ending a capture raises the number, so its late reports no
 * longer touch the state. Finished recordings are the exception: they are passed to upload() as
 * long as the notifier is mounted.
 */
#include "recording/recording_notifier.h"

#include "account/account_providers.h"
#include "api/http_client.h"
#include "core/core_providers.h"
#include "recording/recording_logging.h"
#include "recording/recording_notifier_providers.h"
#include "recording/recording_staging.h"
#include "recording/stream_recorder_service.h"

#include <QPointer>

namespace wavelorn {

RecordingNotifier::RecordingNotifier(Registry &registry)
    : Notifier(ActiveRecordingState()), m_registry(registry), m_scheduler(registry.read(schedulerProvider))
{
}

RecordingNotifier::~RecordingNotifier() = default;

void RecordingNotifier::onDispose()
{
    // Without waiting: the file is closed and staged, and its report goes nowhere.
    dropCapture();
}

QCoro::Task<> RecordingNotifier::startRecording(RadioStation station)
{
    // Checked before dropCapture(), so a call without a login leaves a running capture alone.
    if (!mounted() || !m_registry.read(storeProvider).accessToken)
        co_return;
    dropCapture();

    const QString folder = m_registry.read(recordingStagingFolderProvider);
    // A folder that cannot be made shows as the first file failing to open.
    RecordingStaging(folder).ensureFolder();
    const quint64 capture = ++m_capture;
    // Becomes null when the notifier is destroyed, so a late callback does not reach a dead
    // object.
    const QPointer<RecordingNotifier> self(this);
    StreamRecorderService::Callbacks callbacks;
    callbacks.onBytes = [self, capture](qint64 total) {
        if (self && self->isCurrent(capture)) {
            // Copies the state and changes one field, so the station and start time stay as they
            // are.
            ActiveRecordingState next = self->state();
            next.bytesWritten = total;
            self->setState(std::move(next));
        }
    };
    callbacks.onFileOpened = [self, capture](const QString &, const QString &title) {
        if (self && self->isCurrent(capture)) {
            ActiveRecordingState next = self->state();
            next.currentTrackTitle = title;
            self->setState(std::move(next));
        }
    };
    // Not tied to the capture number: dropCapture() raises it before stop(), and the last file may
    // be reported only then.
    callbacks.onRecording = [self](const Recording &recording) {
        if (self && self->mounted())
            self->upload(recording);
    };
    callbacks.onEnded = [self, capture](const QString &reason, bool failure) {
        if (self && self->isCurrent(capture))
            self->endedBySelf(reason, failure);
    };
    StreamRecorderService::Settings settings{station.bitrate, station.codec, station.name, station.stationuuid, folder};
    m_service = std::make_unique<StreamRecorderService>(
        std::move(settings), *m_scheduler, std::make_unique<QtHttpClient>(*m_scheduler), std::move(callbacks));

    // Published before start(), so that a failure reported while starting replaces this state
    // instead of being overwritten by it.
    ActiveRecordingState recording;
    recording.status = ActiveRecordingState::Status::Recording;
    recording.stationuuid = station.stationuuid;
    recording.startedAt = m_scheduler->clock().now();
    setState(std::move(recording));
    // The service may be stopped or gone when this returns; nothing follows the wait.
    co_await m_service->start(QUrl(station.playUrl()));
}

void RecordingNotifier::stopRecording()
{
    dropCapture();
    // Set after dropCapture(), so the state turns idle once the service has been told to stop.
    setState(ActiveRecordingState());
}

// Empties only the two notices; the fields of a running capture are kept.
void RecordingNotifier::clearNotice()
{
    ActiveRecordingState next = state();
    next.lastError.clear();
    next.endedNote.clear();
    setState(std::move(next));
}

void RecordingNotifier::dropCapture()
{
    // Raised before stop(), so that what the service reports while stopping is already out of
    // date.
    ++m_capture;
    // Moved out first: its reports may come back here.
    if (std::unique_ptr<StreamRecorderService> service = std::move(m_service))
        service->stop();
}

void RecordingNotifier::endedBySelf(const QString &reason, bool failure)
{
    ++m_capture;
    // Called from the service's own callback, which allows this.
    m_service.reset();
    // Starts from an empty state, so just one of the two notices is filled and nothing of the
    // capture remains.
    ActiveRecordingState idle;
    (failure ? idle.lastError : idle.endedNote) = reason;
    setState(std::move(idle));
}

void RecordingNotifier::upload(const Recording &recording)
{
    // Read anew for each recording, so a sink set during a capture is used; without one, nothing
    // is sent from here.
    if (const auto sink = m_registry.read(recordingUploadSinkProvider))
        sink(recording);
}

} // namespace wavelorn
