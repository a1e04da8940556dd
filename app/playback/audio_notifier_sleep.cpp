// The sleep timer of the playback controller.
#include "playback/audio_notifier.h"

#include "cast/sonos_notifier.h"
#include "core/logging.h"

namespace wavelorn {

// Stops playback at a set time or at the end of an episode. Timers are armed from the end time in
// the player state and the fade computes its volume from it, so a late tick or a new arming does
// not shift the end. The local engine fades out ahead of the end while a speaker just stops at it.
// Both paths finish in finishSleep, which cancels the timers, stops playback and then restores the
// volume.
bool AudioNotifier::outputIsSpeaker() const
{
    return m_registry.read(sonosProvider).activeTarget.isSpeaker();
}

// Copies the timer into the state about to replace the current one when it is to be kept or the
// output has changed; otherwise a new item ends it.
void AudioNotifier::carrySleepTimer(PlayerState &fresh, bool keep)
{
    if (!keep && !m_restartingForOutput) {
        cancelSleepMachinery(true);
        return;
    }
    fresh.sleepTimerEndsAt = state().sleepTimerEndsAt;
    fresh.sleepAtEndOfEpisode = state().sleepAtEndOfEpisode;
}

void AudioNotifier::cancelSleepMachinery(bool restoreVolume)
{
    // Read before the cancel, which ends the fade; without a fade the volume is left untouched.
    const bool fading = m_sleepFadeTimer.isActive();
    m_sleepTimer.cancel();
    m_sleepFadeTimer.cancel();
    if (restoreVolume && fading)
        m_engine->setVolume(outputVolume());
}

void AudioNotifier::setSleepTimer(Duration duration)
{
    cancelSleepMachinery(true);
    publish({.sleepTimerEndsAt = m_scheduler.clock().now().addMSecs(duration.count()), .sleepAtEndOfEpisode = false});
    armSleepTimer();
}

void AudioNotifier::extendSleepTimer()
{
    if (!state().sleepTimerEndsAt)
        return;
    const QDateTime now = m_scheduler.clock().now();
    // Extends from the end time, or from now if that has passed, so the full extension lies ahead.
    const QDateTime base = *state().sleepTimerEndsAt > now ? *state().sleepTimerEndsAt : now;
    cancelSleepMachinery(true);
    publish({.sleepTimerEndsAt = base.addMSecs(sleepExtendBy.count())});
    armSleepTimer();
}

void AudioNotifier::cancelSleepTimer()
{
    cancelSleepMachinery(true);
    publish({.clearSleepTimer = true});
}

void AudioNotifier::setSleepAtEndOfEpisode()
{
    cancelSleepMachinery(true);
    publish({.clearSleepTimer = true});
    publish({.sleepAtEndOfEpisode = true});
}

void AudioNotifier::armSleepTimer()
{
    m_sleepTimer.cancel();
    if (!state().sleepTimerEndsAt)
        return;
    const qint64 remainingMs = m_scheduler.clock().now().msecsTo(*state().sleepTimerEndsAt);
    if (remainingMs <= 0) {
        finishSleep();
        return;
    }
    if (outputIsSpeaker()) {
        m_sleepTimer = Timer::singleShot(m_scheduler, Duration(remainingMs), this, [this]() {
            if (outputIsSpeaker())
                finishSleep();
            else
                beginSleepFade();
        });
        return;
    }
    // With less time left than the fade lasts, fading begins at once and part of the way down: a
    // quarter of the fade length left means a quarter of the volume.
    const Duration untilFade = std::max(Duration::zero(), Duration(remainingMs) - sleepFadeLength);
    m_sleepTimer = Timer::singleShot(m_scheduler, untilFade, this, [this]() {
        if (outputIsSpeaker())
            finishSleep();
        else
            beginSleepFade();
    });
}

void AudioNotifier::beginSleepFade()
{
    // Set before the first step, which may already finish the sleep and must find this timer to
    // cancel.
    m_sleepFadeTimer = Timer::periodic(m_scheduler, sleepFadeStep, this, [this]() { stepSleepFade(); });
    stepSleepFade();
}

void AudioNotifier::stepSleepFade()
{
    if (!state().sleepTimerEndsAt) {
        m_sleepFadeTimer.cancel();
        return;
    }
    const qint64 remainingMs = m_scheduler.clock().now().msecsTo(*state().sleepTimerEndsAt);
    if (remainingMs > 0) {
        const double share = std::clamp(double(remainingMs) / double(sleepFadeLength.count()), 0.0, 1.0);
        m_engine->setVolume(state().volume * share);
        return;
    }
    finishSleep();
}

QCoro::Task<> AudioNotifier::finishSleep()
{
    // The volume is not restored yet: raising it before the stop would be heard as a jump.
    cancelSleepMachinery(false);
    qCInfo(lcPlayback) << "sleep timer: stopping playback";
    const double volume = state().volume;
    const auto alive = m_alive.watch();
    co_await stop();
    if (!AliveFlag::alive(alive))
        co_return;
    // The next start is heard at full volume.
    m_engine->setVolume(volume);
}

bool AudioNotifier::maybeSleepAfterEpisode()
{
    if (!state().sleepAtEndOfEpisode || !state().episode)
        return false;
    // Playback that broke off before the end is not the end of the episode.
    if (state().duration && state().position) {
        // Compared in whole seconds: 1800 against 1795 counts as the end, 1800 against 1785 does
        // not. If either value is unknown, the check is skipped and the end is believed.
        const auto apart = std::chrono::duration_cast<std::chrono::seconds>(*state().duration - *state().position);
        if (std::abs(apart.count()) > 10)
            return false;
    }
    finishSleep();
    return true;
}

void AudioNotifier::onMachineResumed()
{
    // A running fade already reads the clock at each step and needs no new timer.
    if (!mounted() || !state().sleepTimerEndsAt || m_sleepFadeTimer.isActive())
        return;
    qCInfo(lcPlayback) << "the machine woke: the sleep timer counts from its end time";
    armSleepTimer();
}

} // namespace wavelorn
