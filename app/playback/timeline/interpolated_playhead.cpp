/*
 * Passes the engine's position, play state and speed to an interpolator and publishes its estimate
 * as the display position. The setters ignore unchanged values and otherwise end in refresh(),
 * which the timer also calls between reports during playback.
 */
#include "playback/timeline/interpolated_playhead.h"

namespace wavelorn {

InterpolatedPlayhead::InterpolatedPlayhead(QObject *parent)
    : QObject(parent), m_interpolator([this] { return m_monotonic.elapsed(); })
{
    // The interpolator's clock reads this timer, and elapsed() is defined only once it has been
    // started.
    m_monotonic.start();
    m_ticker.setInterval(16);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &InterpolatedPlayhead::refresh);
}

void InterpolatedPlayhead::setPositionMs(qint64 positionMs)
{
    // Negative values all become -1, so going from -5 to -1 is no change.
    if (positionMs < 0)
        positionMs = -1;
    if (m_positionMs == positionMs)
        return;
    m_positionMs = positionMs;
    m_interpolator.report(positionMs >= 0 ? std::optional<qint64>(positionMs) : std::nullopt);
    Q_EMIT positionMsChanged();
    refresh();
}

void InterpolatedPlayhead::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    m_interpolator.setPlaying(playing);
    if (playing)
        m_ticker.start();
    else
        m_ticker.stop();
    Q_EMIT playingChanged();
    refresh();
}

void InterpolatedPlayhead::setSpeed(double speed)
{
    if (qFuzzyCompare(m_speed, speed))
        return;
    m_speed = speed;
    m_interpolator.setSpeed(speed);
    Q_EMIT speedChanged();
    refresh();
}

// The setters need this call because no tick comes while paused. It signals only when the
// displayed millisecond differs.
void InterpolatedPlayhead::refresh()
{
    const qint64 display = m_interpolator.display().value_or(-1);
    if (display == m_display)
        return;
    m_display = display;
    Q_EMIT displayPositionMsChanged();
}

} // namespace wavelorn
