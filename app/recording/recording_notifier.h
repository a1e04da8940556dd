#pragma once

#include "catalogue/radio_station.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "recording/active_recording_state.h"
#include "recording/recording.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace wavelorn {

class Scheduler;
class StreamRecorderService;

// Records the live station the listener asks for, one capture at a time, and hands each finished
// file to the upload sink. A capture that ends by itself (the station stopped sending, the
// connection failed, a file could not be written) goes back to idle with a notice; what it wrote
// is kept and reported.
class RecordingNotifier : public Notifier<ActiveRecordingState>
{
    Q_OBJECT
    Q_PROPERTY(wavelorn::ActiveRecordingState state READ state NOTIFY stateChanged)
public:
    explicit RecordingNotifier(Registry &registry);
    ~RecordingNotifier() override;

    // Signed out (no access token): nothing happens. A capture in progress is stopped first (its
    // file is reported). Returns once the stream is being received or the capture has ended.
    QCoro::Task<> startRecording(RadioStation station);
    void stopRecording();
    // The listener has seen the notice.
    void clearNotice();

protected:
    void onDispose() override;

private:
    // Stops the capture (its file is reported) and keeps its later callbacks off the state.
    void dropCapture();
    void endedBySelf(const QString &reason, bool failure);
    bool isCurrent(quint64 capture) const { return mounted() && m_capture == capture; }
    void upload(const Recording &recording);

    Registry &m_registry;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<StreamRecorderService> m_service;
    quint64 m_capture = 0;
};

} // namespace wavelorn
