/*
 * Derives new player states from old ones and decides when live rewind has enough to offer. A copy
 * starts from the current value, takes the given changes and applies the clear flags last.
 */
#include "playback/player_state.h"

namespace wavelorn {

PlayerState PlayerState::copyWith(const Changes &c) const
{
    PlayerState next = *this;
    if (c.status)
        next.status = *c.status;
    if (c.volume)
        next.volume = *c.volume;
    if (c.speed)
        next.speed = *c.speed;
    // An absent value means "keep", so a copy can replace the stream title, position or duration
    // but cannot empty them.
    if (c.streamTitle)
        next.streamTitle = c.streamTitle;
    if (c.position)
        next.position = c.position;
    if (c.duration)
        next.duration = c.duration;
    if (c.errorNotice)
        next.errorNotice = c.errorNotice;
    if (c.liveSeekable)
        next.liveSeekable = *c.liveSeekable;
    if (c.sonosDvrActive)
        next.sonosDvrActive = *c.sonosDvrActive;
    if (c.sonosDvrBackSec)
        next.sonosDvrBackSec = *c.sonosDvrBackSec;
    if (c.sonosDvrWindowSec)
        next.sonosDvrWindowSec = *c.sonosDvrWindowSec;
    if (c.sleepTimerEndsAt)
        next.sleepTimerEndsAt = c.sleepTimerEndsAt;
    if (c.sleepAtEndOfEpisode)
        next.sleepAtEndOfEpisode = *c.sleepAtEndOfEpisode;
    // Runs after the assignments above, so a notice given together with its clear flag ends up
    // empty.
    if (c.clearErrorNotice)
        next.errorNotice.reset();
    if (c.clearTakeoverNotice)
        next.takeoverNotice.reset();
    if (c.clearSleepTimer) {
        // Both ways of sleeping, at a set time and at the end of the episode, are cleared
        // together.
        next.sleepTimerEndsAt.reset();
        next.sleepAtEndOfEpisode = false;
    }
    return next;
}

bool PlayerState::liveDvrAvailable() const
{
    // Whole seconds are compared: 19.9 s is cut to 19 and refused, while 20 s passes.
    return isLiveRadio() && duration.has_value()
           && std::chrono::duration_cast<std::chrono::seconds>(*duration).count() > 19;
}

} // namespace wavelorn
