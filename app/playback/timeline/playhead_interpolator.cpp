#include "playback/timeline/playhead_interpolator.h"

#include <algorithm>
#include <cmath>

namespace wavelorn {

namespace {

// Without new reports the playhead runs on for at most this long.
constexpr qint64 kMaxExtrapolationMs = 1500;
// A report this far behind the playhead is a real jump back (a seek), not jitter.
constexpr qint64 kJumpBackMs = 1000;

} // namespace

PlayheadInterpolator::PlayheadInterpolator(TimeSource now) : m_now(std::move(now)) { }

void PlayheadInterpolator::setPlaying(bool playing)
{
    m_playing = playing;
    if (!playing)
        m_anchor.reset();
}

void PlayheadInterpolator::setSpeed(double speed)
{
    m_speed = speed;
}

void PlayheadInterpolator::report(std::optional<qint64> positionMs)
{
    if (positionMs == m_reported)
        return;
    m_reported = positionMs;
    if (!positionMs) {
        m_anchor.reset();
        return;
    }
    if (!m_playing)
        return;
    const qint64 now = m_now();
    if (m_anchor) {
        const qint64 x = extrapolated(now);
        if (*positionMs < x && x - *positionMs < kJumpBackMs)
            return;
    }
    m_anchor = Anchor { *positionMs, now };
}

std::optional<qint64> PlayheadInterpolator::display() const
{
    if (m_playing && m_anchor)
        return extrapolated(m_now());
    return m_reported;
}

qint64 PlayheadInterpolator::extrapolated(qint64 nowMs) const
{
    const qint64 elapsed = std::clamp<qint64>(nowMs - m_anchor->atMs, 0, kMaxExtrapolationMs);
    return m_anchor->positionMs + qint64(std::llround(double(elapsed) * m_speed));
}

} // namespace wavelorn
