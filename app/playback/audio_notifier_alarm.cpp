// The playback controller's part in a ringing alarm: the ramp, the fallback and the backup tone.
#include "playback/audio_notifier.h"

#include "core/errors.h"
#include "core/logging.h"
#include "playback/backup_tone.h"
#include "playback/playback_messages.h"

namespace wavelorn {

// Wakes the listener by climbing from silence to a target volume, with a backup tone when the
// station does not play. Flags record that an alarm is on, that the tone has taken over and that
// the ramp has begun; the fallback and retry timers check them when they fire. The tone starts
// from the fallback timer or when a live station breaks off, and it loops by starting itself
// again. Retiring the alarm clears the state and gives the engine its normal volume back.
QCoro::Task<> AudioNotifier::playAlarm(RadioStation station, int rampSeconds)
{
    // Comes before the flags are set, because it clears them and cancels the timers of an alarm
    // still ringing.
    retireAlarm();
    m_alarmActive = true;
    m_toneActive = false;
    m_rampBegun = false;
    m_rampSeconds = std::max(0, rampSeconds);
    m_alarmLevel = 0.0;
    m_engine->setVolume(0.0);
    m_alarmFallbackTimer = Timer::singleShot(m_scheduler, alarmFallbackAfter, this, [this]() {
        if (m_alarmActive && !m_toneActive && state().status != PlayStatus::Playing) {
            qCWarning(lcPlayback) << "alarm station did not start in time: backup tone";
            playBackupTone();
        }
    });
    co_await start(std::move(station), std::nullopt, false);
}

// Does nothing without an alarm, so the other play calls can make it unconditionally and leave the
// volume alone.
void AudioNotifier::retireAlarm()
{
    if (!m_alarmActive)
        return;
    m_alarmActive = false;
    m_toneActive = false;
    m_alarmRampTimer.cancel();
    m_alarmFallbackTimer.cancel();
    m_alarmToneRetryTimer.cancel();
    m_engine->setVolume(state().volume);
}

void AudioNotifier::beginAlarmRamp()
{
    // The looping tone comes through here on each pass; a second start would send the volume back
    // to the bottom.
    if (m_rampBegun)
        return;
    m_rampBegun = true;
    m_rampStartMs = m_scheduler.clock().nowMs();
    stepAlarmRamp();
    if (m_rampSeconds > 0)
        m_alarmRampTimer = Timer::periodic(m_scheduler, alarmRampStep, this, [this]() { stepAlarmRamp(); });
}

void AudioNotifier::stepAlarmRamp()
{
    // The level follows the clock, not a count of ticks: 15 s into a 60 s ramp with a target of
    // 0.8 gives 0.2.
    const double target = std::max(state().volume, alarmVolumeFloor);
    const double elapsed = double(m_scheduler.clock().nowMs() - m_rampStartMs);
    const double span = m_rampSeconds * 1000.0;
    const double fraction = span <= 0 ? 1.0 : std::min(1.0, elapsed / span);
    m_alarmLevel = target * fraction;
    m_engine->setVolume(m_alarmLevel);
    if (fraction >= 1.0)
        m_alarmRampTimer.cancel();
}

QCoro::Task<> AudioNotifier::playBackupTone()
{
    const auto ticket = m_playGeneration.start();
    m_toneActive = true;
    m_alarmFallbackTimer.cancel();
    cancelRecovery();
    m_live->stop();
    m_sync->stopHeartbeat();
    const std::optional<QUrl> tone = backupToneUrl();
    m_sourcePending = false;
    m_loading = true;
    try {
        if (!tone)
            throw AppError(QStringLiteral("no backup tone could be written"));
        m_engine->setVolume(m_alarmLevel);
        co_await m_engine->setSource(*tone, onDemandLoadLimit);
        // retireAlarm clears m_toneActive without taking a new generation, so the ticket alone
        // would not show that the alarm ended.
        if (ticket.superseded() || !m_toneActive)
            co_return;
        m_loading = false;
        m_engine->play();
        beginAlarmRamp();
        publish({ .status = PlayStatus::Playing, .streamTitle = tr("Backup tone") });
    } catch (...) {
        if (ticket.superseded() || !m_toneActive)
            co_return;
        m_loading = false;
        qCWarning(lcPlayback).noquote() << "backup tone failed:" << errorText(std::current_exception());
        // Silence is the one thing an alarm must not end in.
        m_alarmToneRetryTimer = Timer::singleShot(m_scheduler, alarmToneRetry, this, [this]() {
            if (m_alarmActive && m_toneActive)
                playBackupTone();
        });
    }
}

void AudioNotifier::onBackupToneState(const EnginePlayerState &engine)
{
    // While playBackupTone loads, an old Completed would start it over again.
    if (m_loading)
        return;
    if (engine.processing == ProcessingState::Completed) {
        // The tone is short: it loops until the alarm ends.
        playBackupTone();
        return;
    }
    if (engine.playing && state().status != PlayStatus::Playing)
        publish({ .status = PlayStatus::Playing });
}

} // namespace wavelorn
