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

    // Screen readers hear how far behind live playback is.
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("Live rewind")
    Accessible.description: dvr.behindSec >= 1 ? qsTr("%1 behind live").arg(TimeFormat.clock(dvr.behindSec * 1000, false))
                                               : qsTr("Live")
    // In seconds of the window, under the names Qt's accessibility bridge reads.
    readonly property real value: Math.max(0, dvr.windowSec - dvr.behindSec)
    readonly property real minimumValue: 0
    readonly property real maximumValue: dvr.windowSec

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
