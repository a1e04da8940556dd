import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Position, the seekable timeline of the item that plays, and its duration.
RowLayout {
    id: bar
    objectName: "scrubBar"
    spacing: 8

    InterpolatedPlayhead {
        id: playhead
        positionMs: Player.state.positionMs
        playing: Player.playing
        speed: Player.state.speed
    }
    ScrubBarModel {
        id: scrub
        positionMs: Player.state.positionMs
        playheadMs: playhead.displayPositionMs
        durationMs: Player.state.durationMs
        accentColor: Neu.accent
    }

    TimeLabel {
        objectName: "scrubPosition"
        timeMs: scrub.positionLabelMs
    }
    PlaybackTimeline {
        objectName: "scrubTimeline"
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        start: 0
        end: scrub.end
        regions: scrub.regions
        markers: scrub.markers
        seekable: scrub.seekable
        inkColor: Neu.ink
        onSeekRequested: time => Player.seek(scrub.seekPositionMs(time))
        // Screen readers and the keyboard reach it too: arrows jump 5 s.
        activeFocusOnTab: scrub.seekable
        Accessible.role: Accessible.Slider
        Accessible.name: qsTr("Position")
        // In seconds, under the names Qt's accessibility bridge reads.
        readonly property real value: scrub.positionLabelMs / 1000
        readonly property real minimumValue: 0
        readonly property real maximumValue: Math.max(0, Player.state.durationMs / 1000)
        Keys.onLeftPressed: Player.seekBy(-5)
        Keys.onRightPressed: Player.seekBy(5)
    }
    TimeLabel {
        objectName: "scrubDuration"
        timeMs: Player.state.durationMs
    }
}
