/*
 * Each engine call is logged as text, and setSource() also awaits a Deferred whose ending the
 * current load mode decides. A held load waits in m_pending until the test settles it, or until a
 * newer setSource(), stop() or the destructor rejects it. The emit functions store a reported
 * value and signal only on a change.
 */
#include "scripted_audio_engine.h"

#include "core/errors.h"

namespace wavelorn::testing {

ScriptedAudioEngine::ScriptedAudioEngine(QObject *parent) : AudioEngine(parent) {}

ScriptedAudioEngine::~ScriptedAudioEngine()
{
    // Without this, a coroutine awaiting a held load would never resume.
    supersedePending();
}

void ScriptedAudioEngine::succeedLoads()
{
    m_mode = LoadMode::Succeed;
}

void ScriptedAudioEngine::failLoads(std::exception_ptr error)
{
    m_mode = LoadMode::Fail;
    m_loadError = std::move(error);
}

void ScriptedAudioEngine::holdLoads()
{
    m_mode = LoadMode::Hold;
}

void ScriptedAudioEngine::resolvePendingLoad()
{
    // Emptied before settling, so a setSource() called by the resumed code can store its own
    // pending load without losing it.
    if (auto pending = std::exchange(m_pending, std::nullopt))
        pending->resolve();
}

void ScriptedAudioEngine::failPendingLoad(std::exception_ptr error)
{
    if (auto pending = std::exchange(m_pending, std::nullopt))
        pending->reject(std::move(error));
}

void ScriptedAudioEngine::supersedePending()
{
    failPendingLoad(std::make_exception_ptr(AppError(QStringLiteral("Loading was superseded by a newer source"))));
}

void ScriptedAudioEngine::emitPlayerState(bool playing, ProcessingState processing)
{
    const EnginePlayerState state{playing, processing};
    // Equal values are silent: emitPosition() with 0 on a fresh engine emits nothing, for example.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT playerStateChanged();
}

void ScriptedAudioEngine::emitPosition(Duration position)
{
    if (position == m_position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

void ScriptedAudioEngine::emitDuration(std::optional<Duration> duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

void ScriptedAudioEngine::emitIcyTitle(std::optional<QString> title)
{
    if (title == m_icyTitle)
        return;
    m_icyTitle = std::move(title);
    Q_EMIT icyMetadataChanged();
}

QCoro::Task<> ScriptedAudioEngine::setSource(QUrl url, std::optional<Duration> timeLimit)
{
    m_calls.append(QStringLiteral("setSource ") + url.toString());
    m_sources.append(url);
    m_lastTimeLimit = timeLimit;
    // Must run before the new load is stored, or the new load would be rejected in place of the
    // old one.
    supersedePending();
    // As the real engine: a new source starts without the old one's title and window.
    emitDuration(std::nullopt);
    emitIcyTitle(std::nullopt);
    Deferred<void> loaded;
    switch (m_mode) {
    case LoadMode::Succeed:
        loaded.resolve();
        break;
    case LoadMode::Fail:
        // The error is not moved out, so later loads fail with it too.
        loaded.reject(m_loadError);
        break;
    case LoadMode::Hold:
        // Settling m_pending later is what ends the co_await below.
        m_pending = loaded;
        break;
    }
    co_await loaded;
}

void ScriptedAudioEngine::play()
{
    // Only logged: playerState() stays as it was until emitPlayerState().
    m_calls.append(QStringLiteral("play"));
}

QCoro::Task<> ScriptedAudioEngine::pause()
{
    m_calls.append(QStringLiteral("pause"));
    co_return;
}

QCoro::Task<> ScriptedAudioEngine::stop()
{
    m_calls.append(QStringLiteral("stop"));
    supersedePending();
    co_return;
}

QCoro::Task<> ScriptedAudioEngine::seek(Duration position)
{
    m_calls.append(QStringLiteral("seek %1").arg(position.count()));
    co_return;
}

void ScriptedAudioEngine::setVolume(double volume)
{
    m_calls.append(QStringLiteral("volume %1").arg(volume));
    m_volume = volume;
}

QCoro::Task<> ScriptedAudioEngine::setSpeed(double speed)
{
    m_calls.append(QStringLiteral("speed %1").arg(speed));
    m_speed = speed;
    co_return;
}

} // namespace wavelorn::testing
