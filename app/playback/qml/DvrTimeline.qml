import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The live-rewind strip: the last ten minutes with live at the right end; the handle shows how
// far behind live playback is and seeks when let go.
PlaybackTimeline {
    id: strip
    objectName: "dvrTimeline"

    // Speaker rewind, as the player publishes it.
    property alias sonosDvrActive: dvr.sonosDvrActive
    property alias sonosDvrBackSec: dvr.sonosDvrBackSec
    property alias sonosDvrWindowSec: dvr.sonosDvrWindowSec
    readonly property alias model: dvr
    signal sonosSeekRequested(int seconds)

    implicitHeight: 40
    start: 0
    end: dvr.span
    regions: dvr.regions
    markers: dvr.markers
    inkColor: Neu.ink
    onMarkerDragged: (index, time) => dvr.dragTo(time)
    onMarkerReleased: (index, time) => dvr.seekTo(time)

    DvrStripModel {
        id: dvr
        sonosDvrActive: Player.state.sonosDvrActive
        sonosDvrBackSec: Player.state.sonosDvrBackSec
        sonosDvrWindowSec: Player.state.sonosDvrWindowSec
        liveSeekable: Player.state.liveSeekable
        liveDvrAvailable: Player.state.liveDvrAvailable
        positionMs: Player.state.positionMs
        durationMs: Player.state.durationMs
        accentColor: Neu.accent
        dividerColor: Neu.alpha(Neu.ink, 31)
        onSonosSeekRequested: seconds => {
            strip.sonosSeekRequested(seconds)
            Player.sonosDvrSeek(seconds)
        }
    }
}
