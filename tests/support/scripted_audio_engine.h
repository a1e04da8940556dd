#pragma once

#include "core/deferred.h"
#include "platform/audio_engine.h"

#include <QStringList>

namespace wavelorn::testing {

// An audio engine that plays nothing: it records every call and lets the test decide how a
// load ends and what the engine reports. Like the real one, a newer setSource or stop() makes
// a pending load fail.
class ScriptedAudioEngine final : public AudioEngine
{
    Q_OBJECT
public:
    enum class LoadMode { Succeed, Fail, Hold };

    explicit ScriptedAudioEngine(QObject *parent = nullptr);
    ~ScriptedAudioEngine() override;

    // How the coming setSource calls end: at once with success (the default), at once with
    // the given error, or not until the test settles them (or a newer call supersedes them).
    void succeedLoads();
    void failLoads(std::exception_ptr error);
    template<typename E>
    void failLoads(E error)
    {
        failLoads(std::make_exception_ptr(std::move(error)));
    }
    void holdLoads();

    bool hasPendingLoad() const { return m_pending.has_value(); }
    void resolvePendingLoad();
    void failPendingLoad(std::exception_ptr error);

    // Every call in order: "setSource <url>", "play", "pause", "stop", "seek <ms>",
    // "volume <v>", "speed <s>".
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    const QList<QUrl> &sources() const { return m_sources; }
    std::optional<Duration> lastTimeLimit() const { return m_lastTimeLimit; }
    double volume() const { return m_volume; }
    double speed() const { return m_speed; }

    // What the engine reports; each emits its signal when the value changes.
    void emitPlayerState(bool playing, ProcessingState processing);
    void emitPosition(Duration position);
    void emitDuration(std::optional<Duration> duration);
    void emitIcyTitle(std::optional<QString> title);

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

private:
    void supersedePending();

    LoadMode m_mode = LoadMode::Succeed;
    std::exception_ptr m_loadError;
    std::optional<Deferred<void>> m_pending;
    QStringList m_calls;
    QList<QUrl> m_sources;
    std::optional<Duration> m_lastTimeLimit;
    double m_volume = 1.0;
    double m_speed = 1.0;
    EnginePlayerState m_state;
    Duration m_position{0};
    std::optional<Duration> m_duration;
    std::optional<QString> m_icyTitle;
};

} // namespace wavelorn::testing
