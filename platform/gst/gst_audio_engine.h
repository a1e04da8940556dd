#pragma once

#include "core/deferred.h"
#include "core/scheduler.h"
#include "platform/audio_engine.h"

#include <future>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace wavelorn {

namespace gst {
struct Pipeline;
class WarmUp;
}

// The audio engine on GStreamer: one playbin per source (playbin3 for HLS playlists), with
// scaletempo as its audio filter so that speed changes keep the pitch. Bus messages arrive on
// the app's event loop (GLib dispatcher) and carry the generation of their pipeline, so those
// of a torn-down one are dropped. Every timer (load limit, position ticks, stall watchdog)
// runs on the Scheduler.
class GstAudioEngine final : public AudioEngine
{
    Q_OBJECT
public:
    static constexpr Duration positionInterval = std::chrono::milliseconds(200);
    static constexpr Duration watchdogInterval = std::chrono::seconds(1);
    static constexpr Duration warmUpRetryInterval = std::chrono::milliseconds(100);
    // A playing source that delivers nothing for this long is reported as broken.
    static constexpr Duration stallPeriod = std::chrono::seconds(10);

    explicit GstAudioEngine(Scheduler &scheduler, QObject *parent = nullptr);
    ~GstAudioEngine() override;

    QCoro::Task<> setSource(QUrl url, std::optional<Duration> timeLimit) override;
    void play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(Duration position) override;
    void setVolume(double volume) override;
    QCoro::Task<> setSpeed(double speed) override;

    EnginePlayerState playerState() const override { return m_state; }
    Duration position() const override { return m_position; }
    std::optional<Duration> duration() const override { return m_duration; }
    std::optional<QString> icyTitle() const override { return m_icyTitle; }
    void warmUp() override;

    // The current playbin, for tests that look inside; null while idle.
    GstElement *pipeline() const;

private:
    friend struct BusDispatch;

    void handleMessage(quint64 generation, GstMessage *message);
    void onAsyncDone();
    void onError(GstMessage *message);
    void onEos();
    void onBuffering(int percent);
    void onTag(GstMessage *message);
    void onLoadTimeout(quint64 generation);
    void failLoad(std::exception_ptr error);

    void applyPlayback();
    void startSeek(double rate, qint64 targetNs);
    void refreshTimeline();
    void checkProgress();
    void resetProgressBaseline();
    void publishState(EnginePlayerState state);
    void publishPosition(Duration position);
    void publishDuration(std::optional<Duration> duration);
    // Ends the pipeline (state NULL) and every timer of it; publishes nothing.
    void teardown();
    // The pending load, taken out so that it can be settled as the very last step: settling
    // resumes the waiter, which may call back into the engine.
    std::optional<Deferred<void>> takePendingLoad();
    // Whether the pipeline of that generation is still the current one (listeners may have
    // stopped or replaced it from a slot).
    bool isCurrent(quint64 generation) const;

    Scheduler &m_scheduler;
    std::unique_ptr<gst::Pipeline> m_pipeline;
    std::unique_ptr<gst::WarmUp> m_warmUp;
    Timer m_warmUpRetry;
    quint64 m_generation = 0;
    std::optional<Deferred<void>> m_load;
    Timer m_loadLimit;
    Timer m_positionTicks;
    Timer m_watchdog;

    EnginePlayerState m_state;
    bool m_wantPlaying = false;
    bool m_completed = false;
    double m_volume = 1.0;
    double m_speed = 1.0;
    std::optional<Duration> m_pendingSeek;
    Duration m_position{0};
    std::optional<Duration> m_duration;
    bool m_onDemand = false;
    std::optional<QString> m_icyTitle;

    quint64 m_lastActivity = 0;
    qint64 m_lastActivityAtMs = 0;
    // GStreamer starting up on its own thread; its destructor waits for it.
    std::future<void> m_initialising;
};

std::unique_ptr<AudioEngine> createGstAudioEngine(Scheduler &scheduler);

} // namespace wavelorn
