import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The bar at the foot of the main screens; it takes no space while nothing is loaded.
Rectangle {
    id: bar
    objectName: "playerBar"
    readonly property var station: Player.state.station

    visible: Player.hasStation
    implicitHeight: visible ? 56 : 0
    height: implicitHeight
    color: Neu.playerBarBackground
    border.color: Neu.ink
    border.width: Neu.borderWidth

    MouseArea {
        objectName: "playerBarOpen"
        anchors.fill: parent
        onClicked: Router.push("NowPlayingScreen")
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 8

        StationFavicon {
            url: bar.station.favicon
            size: 36
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "playerBarTitle"
                Layout.fillWidth: true
                text: bar.station.name
                elide: Text.ElideRight
                font.weight: Font.DemiBold
                color: Neu.onAccent
            }
            Label {
                objectName: "playerBarSubtitle"
                Layout.fillWidth: true
                text: PlaybackFormat.stationSubtitle(bar.station, Player.state.streamTitle)
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Neu.onAccent
            }
        }

        PlayPauseButton {
            objectName: "playerBarPlayPause"
            size: 24
            playing: Player.playing
            loading: Player.loading
            onPressed: Player.playing ? Player.pause() : Player.resume()
        }

        ToolButton {
            objectName: "playerBarStop"
            icon.name: "media-playback-stop"
            text: "■"
            display: AbstractButton.TextOnly
            ToolTip.text: qsTr("Stop")
            ToolTip.visible: hovered
            onClicked: Player.stop()
        }

        ToolButton {
            objectName: "playerBarMute"
            icon.name: PlaybackFormat.volumeIcon(Player.state.volume)
            text: Player.state.volume <= 0 ? "🔇" : "🔊"
            display: AbstractButton.TextOnly
            ToolTip.text: qsTr("Mute")
            ToolTip.visible: hovered
            onClicked: Player.toggleMute()
        }

        Slider {
            objectName: "playerBarVolume"
            Layout.preferredWidth: 100
            from: 0
            to: 1
            value: Player.state.volume
            onMoved: Player.setVolume(value)
        }
    }
}
