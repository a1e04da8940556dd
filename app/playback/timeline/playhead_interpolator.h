#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace wavelorn {

// Moves a playhead smoothly between the engine's position reports: while playing it extrapolates
// from the last accepted report, and ignores reports that lag by less than a second so the
// playhead never steps back for jitter.
class PlayheadInterpolator {
public:
    // Monotonic milliseconds.
    using TimeSource = std::function<qint64()>;

    explicit PlayheadInterpolator(TimeSource now);

    void setPlaying(bool playing);
    void setSpeed(double speed);
    // A position report in whole milliseconds; none when unknown.
    void report(std::optional<qint64> positionMs);

    // What the playhead shows now: the extrapolated position while playing with an anchor,
    // else the last report (none when unknown).
    std::optional<qint64> display() const;
    bool hasAnchor() const { return m_anchor.has_value(); }

private:
    struct Anchor {
        qint64 positionMs = 0;
        qint64 atMs = 0;
    };
    qint64 extrapolated(qint64 nowMs) const;

    TimeSource m_now;
    bool m_playing = false;
    double m_speed = 1.0;
    std::optional<qint64> m_reported;
    std::optional<Anchor> m_anchor;
};

} // namespace wavelorn
