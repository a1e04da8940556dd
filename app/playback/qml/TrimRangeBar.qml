import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The recording editor's trim bar with its ruler: kept part, cut parts, both trim handles and an
// optional playhead.
PlaybackTimeline {
    id: bar
    objectName: "trimRangeBar"

    property alias trimStart: trim.trimStart
    property alias trimEnd: trim.trimEnd
    property alias totalLength: trim.totalLength
    // Negative: no playhead.
    property alias position: trim.position
    property real highlightStart: 0
    property real highlightEnd: 0
    signal trimChangeRequested(real start, real end)
    signal scrubbed(real time)
    signal scrubEnded(real time)

    implicitHeight: 68
    start: 0
    end: trim.end
    showRuler: true
    regions: trim.regions
    markers: trim.markers
    selectionStart: highlightStart
    selectionEnd: highlightEnd
    inkColor: Neu.ink
    onMarkerDragged: (index, time) => trim.drag(index, time)
    onMarkerReleased: (index, time) => trim.release(index, time)

    TrimRangeModel {
        id: trim
        trimColor: Neu.accent2
        playheadColor: Neu.onAccent
        onTrimChangeRequested: (start, end) => bar.trimChangeRequested(start, end)
        onScrubbed: time => bar.scrubbed(time)
        onScrubEnded: time => bar.scrubEnded(time)
    }
}
