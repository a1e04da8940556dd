/*
 * Turns the player's rewind figures into a drawable strip, and a drag on that strip back into a
 * seek. dvrStripFor() builds the strip, behindForDrag() maps a strip time to seconds behind live,
 * and seekFor() maps those to the value the source expects.
 */
#include "playback/timeline/dvr_strip.h"

#include <algorithm>
#include <cmath>

namespace wavelorn {

namespace {

// The speaker's window and offset count this much buffering that cannot be reached.
constexpr int kSpeakerLeadSec = 18;
// Closer to live than this is live.
constexpr double kLiveEdgeSec = 8;

} // namespace

// 60 s behind in a 300 s window puts the handle at 540; 400 s behind would give 200 and is held at
// the region's start, 300.
double DvrStrip::handleTime() const
{
    return std::clamp(kDvrSpanSec - shownBehind, regionStart(), kDvrSpanSec);
}

int DvrStrip::behindForDrag(double v) const
{
    const auto behind = int(std::lround(kDvrSpanSec - v));
    return std::clamp(behind, 0, int(std::lround(shownWindow)));
}

// Adds back the lead that dvrStripFor() took off: 60 s behind asks the speaker for 78. A local 900
// s window gives (900 - 60) * 1000 = 840000 ms, counted from the raw window and not from the drawn
// 600.
DvrStrip::Seek DvrStrip::seekFor(int behindSec) const
{
    switch (source) {
    case Source::Speaker:
        return { source, behindSec + kSpeakerLeadSec };
    case Source::LocalHls:
        return { source, qint64(std::llround(window - behindSec)) * 1000 };
    case Source::None:
        break;
    }
    return {};
}

DvrStrip dvrStripFor(const DvrInputs &in)
{
    DvrStrip strip;
    if (in.sonosDvrActive) {
        strip.source = DvrStrip::Source::Speaker;
        strip.behind = in.sonosDvrBackSec - kSpeakerLeadSec;
        strip.window = in.sonosDvrWindowSec - kSpeakerLeadSec;
    } else if (in.liveSeekable) {
        strip.source = DvrStrip::Source::LocalHls;
        const qint64 window = std::max<qint64>(in.durationMs, 0) / 1000;
        const qint64 position = std::max<qint64>(in.positionMs, 0) / 1000;
        strip.window = double(window);
        strip.behind = double(window - position);
    } else {
        return strip;
    }
    strip.inert = !in.sonosDvrActive && !in.liveDvrAvailable;
    if (strip.inert)
        return strip;
    // Negative values land on live too, such as a speaker offset of 0, which arrives here as -18.
    const double behind = strip.behind < kLiveEdgeSec ? 0 : strip.behind;
    strip.shownBehind = std::clamp(behind, 0.0, kDvrSpanSec);
    strip.shownWindow = std::clamp(strip.window, 0.0, kDvrSpanSec);
    return strip;
}

} // namespace wavelorn
