import QtQuick
import QtQuick.Controls
import Wavelorn.App

// A station's play/stop control: stop while it plays, a small spinner while it loads, else play.
Item {
    id: root
    property var station
    property var context: []
    // An item with currentContext() (a station row) gives the context when the control is used.
    property var contextOwner: null
    readonly property int mode: Player.playControl(Player.state, station ? station.stationuuid : "")

    implicitWidth: 40
    implicitHeight: 40

    BusyIndicator {
        objectName: "stationLoading"
        Accessible.name: PlaybackFormat.playControlName(root.mode, root.station ? root.station.name : "")
        anchors.centerIn: parent
        width: 28
        height: 28
        running: visible
        visible: root.mode === Player.PlayControl.Loading
    }

    ToolButton {
        objectName: root.mode === Player.PlayControl.Stop ? "stationStop" : "stationPlay"
        anchors.centerIn: parent
        visible: root.mode !== Player.PlayControl.Loading
        icon.source: AppIcons.source(root.mode === Player.PlayControl.Stop ? "stop" : "play")
        text: root.mode === Player.PlayControl.Stop ? qsTr("Stop") : qsTr("Play")
        display: AbstractButton.IconOnly
        Accessible.name: PlaybackFormat.playControlName(root.mode, root.station ? root.station.name : "")
        ToolTip.text: text
        ToolTip.visible: hovered
        onClicked: root.mode === Player.PlayControl.Stop ? Player.stop() : Player.play(root.station, root.contextOwner ? root.contextOwner.currentContext() : root.context)
    }
}
