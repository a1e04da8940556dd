// The playback controller's view of the engine: its states, position, duration and stream
// titles mapped onto the player state, and the recovery of a live station that broke off.
#include "playback/audio_notifier.h"

#include "core/errors.h"
#include "core/logging.h"
#include "playback/playback_messages.h"

namespace wavelorn {

// ---- engine events ------------------------------------------------------------------------

void AudioNotifier::onEnginePlayerState()
{
    if (!engineReportsCount() || (isSonos() && !m_toneActive))
        return;
    const EnginePlayerState engine = m_engine->playerState();
    if (m_toneActive) {
        onBackupToneState(engine);
        return;
    }
    switch (engine.processing) {
    case ProcessingState::Loading:
    case ProcessingState::Buffering:
        if (state().status != PlayStatus::Stopped)
            publish({.status = PlayStatus::Loading});
        return;
    default:
        break;
    }
    // Until the new source is playable, neither its readiness (before play) nor an end belongs
    // to what the listener sees: it is still loading.
    if (m_loading)
        return;
    const bool ended = engine.processing == ProcessingState::Completed || engine.processing == ProcessingState::Idle;
    if (state().onDemand() && ended) {
        if (state().episode && engine.processing == ProcessingState::Completed)
            m_sync->saveEpisodePosition(true);
        m_sync->stopEpisodeSave();
        if (maybeSleepAfterEpisode())
            return;
        if (state().status != PlayStatus::Stopped)
            publish({.status = PlayStatus::Paused});
        return;
    }
    if (engine.playing) {
        publish({.status = PlayStatus::Playing});
        if (!state().recording)
            m_sync->startHeartbeat();
        armLiveRecoverReset();
        return;
    }
    if (engine.processing == ProcessingState::Ready) {
        if (state().status != PlayStatus::Stopped)
            publish({.status = PlayStatus::Paused});
        return;
    }
    // Completed or idle: the stream ended or broke, or nothing is loaded.
    if (state().status == PlayStatus::Paused || state().status == PlayStatus::Stopped) {
        publish({.status = PlayStatus::Stopped});
        return;
    }
    recoverLiveRadio();
}

void AudioNotifier::onEnginePosition()
{
    if (!engineReportsCount() || m_loading || isSonos())
        return;
    // A plain live stream's position means nothing to anyone: publishing it five times a second
    // would only redraw the screens. Inside a rewind window it places the playhead.
    if (state().onDemand() || (isLiveRadio() && state().liveSeekable && state().status == PlayStatus::Playing))
        publish({.position = m_engine->position()});
}

void AudioNotifier::onEngineDuration()
{
    const auto duration = m_engine->duration();
    if (engineReportsCount() && duration && state().hasItem())
        publish({.duration = *duration});
}

void AudioNotifier::onEngineIcyMetadata()
{
    if (!engineReportsCount() || !isLiveRadio())
        return;
    // The engine forgets its title when it gets a new source, so a title here is this source's.
    const std::optional<QString> title = m_engine->icyTitle();
    if (title && !title->isEmpty() && state().streamTitle != title)
        publish({.streamTitle = *title});
}

// ---- live recovery ------------------------------------------------------------------------

void AudioNotifier::recoverLiveRadio()
{
    // A sleeper does not wait through a recovery series: the tone rings at once.
    if (m_alarmActive && !m_toneActive) {
        playBackupTone();
        return;
    }
    if (!isLiveRadio()) {
        publish({.status = PlayStatus::Stopped});
        return;
    }
    m_recoveryResetTimer.cancel();
    const RadioStation station = *state().station;
    if (m_recoveryAttempts < int(std::size(recoveryDelaysSec))) {
        const int delay = recoveryDelaysSec[m_recoveryAttempts++];
        publish({.status = PlayStatus::Loading});
        m_recoveryTimer = Timer::singleShot(m_scheduler, Duration(delay * 1000), this, [this, station]() {
            if (!mounted() || !state().station || state().station->stationuuid != station.stationuuid
                || state().status == PlayStatus::Paused || state().status == PlayStatus::Stopped)
                return;
            start(station, contextForRestart(), true);
        });
        return;
    }
    m_recoveryAttempts = 0;
    m_live->stop();
    qCWarning(lcPlayback).noquote() << QStringLiteral("live recovery exhausted for %1").arg(station.name);
    publish({.status = PlayStatus::Stopped, .errorNotice = recoveryExhaustedMessage(station.name)});
}

void AudioNotifier::armLiveRecoverReset()
{
    m_recoveryResetTimer.cancel();
    if (m_recoveryAttempts == 0)
        return;
    m_recoveryResetTimer = Timer::singleShot(m_scheduler, recoveryResetAfter, this, [this]() { m_recoveryAttempts = 0; });
}

void AudioNotifier::cancelRecovery()
{
    m_recoveryTimer.cancel();
}

} // namespace wavelorn
