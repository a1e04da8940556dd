#pragma once

#include <QtGlobal>

namespace wavelorn {

// The live-rewind strip: a fixed 600-s span with the live edge at the right end.
inline constexpr double kDvrSpanSec = 600;

struct DvrInputs {
    bool sonosDvrActive = false;
    int sonosDvrBackSec = 0;
    int sonosDvrWindowSec = 0;
    bool liveSeekable = false;
    bool liveDvrAvailable = false;
    qint64 positionMs = -1; // negative: unknown
    qint64 durationMs = -1;
};

struct DvrStrip {
    enum class Source { None, Speaker, LocalHls };
    Source source = Source::None;
    // Shown but cannot be dragged: rewind is not available (yet).
    bool inert = true;
    // Raw model values (seconds); window is also what a local seek counts back from.
    double behind = 0;
    double window = 0;
    // The drawn values: behind (under 8 s counts as live) and window kept to 0..600.
    double shownBehind = 0;
    double shownWindow = 0;
    double regionStart() const { return kDvrSpanSec - shownWindow; }
    double handleTime() const;

    // Dragging to V on the strip: seconds behind live.
    int behindForDrag(double v) const;

    struct Seek {
        Source source = Source::None;
        // Speaker: the seconds back to ask the speaker for. Local: the position to seek to, ms.
        qint64 value = 0;
    };
    // The seek that puts playback B seconds behind live.
    Seek seekFor(int behindSec) const;
};

DvrStrip dvrStripFor(const DvrInputs &inputs);

} // namespace wavelorn
