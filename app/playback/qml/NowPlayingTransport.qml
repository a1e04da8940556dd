import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Previous, rewind, play/pause, forward and next of the live station.
RowLayout {
    id: row
    property bool seekable: false
    spacing: 8

    ToolButton {
        objectName: "previousStation"
        icon.source: AppIcons.source("previous")
        text: qsTr("Previous station")
        display: AbstractButton.IconOnly
        enabled: Player.canSkip
        ToolTip.text: text
        ToolTip.visible: hovered
        onClicked: Player.skipToPrevious()
    }
    SkipButton {
        objectName: "dvrBack"
        visible: row.seekable
        seconds: 30
        forward: false
        hasAction: Player.state.rewindAvailable
        onActivated: Player.dvrNudge(-30)
    }
    PlayPauseButton {
        objectName: "nowPlayingPlayPause"
        size: 40
        playing: Player.playing
        loading: Player.loading
        onPressed: Player.playing ? Player.pause() : Player.resume()
    }
    SkipButton {
        objectName: "dvrForward"
        visible: row.seekable
        seconds: 30
        forward: true
        hasAction: Player.state.rewindAvailable
        onActivated: Player.dvrNudge(30)
    }
    ToolButton {
        objectName: "nextStation"
        icon.source: AppIcons.source("next")
        text: qsTr("Next station")
        display: AbstractButton.IconOnly
        enabled: Player.canSkip
        ToolTip.text: text
        ToolTip.visible: hovered
        onClicked: Player.skipToNext()
    }
}
