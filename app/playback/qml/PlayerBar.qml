import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The bar at the foot of the main screens; it takes no space while nothing is loaded.
Rectangle {
    id: bar
    objectName: "playerBar"
    readonly property var playerState: Player.state
    readonly property string kind: playerState.hasEpisode ? "episode" : playerState.hasRecording ? "recording" : "station"

    visible: Player.state.hasItem
    implicitHeight: visible ? 56 : 0
    height: implicitHeight
    color: Neu.playerBarBackground
    border.color: Neu.ink
    border.width: Neu.borderWidth

    // The whole bar opens the full-screen view; the controls on it stand above.
    ItemDelegate {
        objectName: "playerBarOpen"
        anchors.fill: parent
        text: PlaybackFormat.openNowPlayingName(PlaybackFormat.itemTitle(bar.playerState))
        contentItem: Item { }
        onClicked: Router.push(PlaybackFormat.nowPlayingPage(bar.playerState))
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 8

        ItemArtwork {
            objectName: "playerBarArtwork"
            url: PlaybackFormat.itemArtwork(bar.playerState)
            kind: bar.kind
            size: 36
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "playerBarTitle"
                Layout.fillWidth: true
                text: PlaybackFormat.itemTitle(bar.playerState)
                elide: Text.ElideRight
                font.weight: Font.DemiBold
                color: Neu.onAccent
            }
            Label {
                objectName: "playerBarSubtitle"
                Layout.fillWidth: true
                text: PlaybackFormat.itemSubtitle(bar.playerState)
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Neu.onAccent
            }
        }

        RecordingBadge { }

        SleepTimerChip {}

        OutputButton {}

        PlayPauseButton {
            objectName: "playerBarPlayPause"
            size: 24
            playing: Player.playing
            loading: Player.loading
            onPressed: Player.playing ? Player.pause() : Player.resume()
        }

        ToolButton {
            objectName: "playerBarStop"
            icon.source: AppIcons.source("stop")
            text: qsTr("Stop")
            display: AbstractButton.IconOnly
            ToolTip.text: text
            ToolTip.visible: hovered
            onClicked: Player.stop()
        }

        ToolButton {
            objectName: "playerBarMute"
            icon.source: AppIcons.source(PlaybackFormat.volumeIcon(Player.state.volume))
            text: PlaybackFormat.muteName(Player.state.volume)
            display: AbstractButton.IconOnly
            ToolTip.text: qsTr("Mute")
            ToolTip.visible: hovered
            onClicked: Player.toggleMute()
        }

        Slider {
            objectName: "playerBarVolume"
            Accessible.name: qsTr("Volume")
            Layout.preferredWidth: 100
            from: 0
            to: 1
            value: Player.state.volume
            onMoved: Player.setVolume(value)
        }
    }
}
