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
    readonly property string mode: Player.playControl(Player.state, station ? station.stationuuid : "")

    implicitWidth: 40
    implicitHeight: 40

    BusyIndicator {
        objectName: "stationLoading"
        anchors.centerIn: parent
        width: 28
        height: 28
        running: visible
        visible: root.mode === "loading"
    }

    ToolButton {
        objectName: root.mode === "stop" ? "stationStop" : "stationPlay"
        anchors.centerIn: parent
        visible: root.mode !== "loading"
        icon.name: root.mode === "stop" ? "media-playback-stop" : "media-playback-start"
        text: root.mode === "stop" ? "■" : "▶"
        display: AbstractButton.TextOnly
        ToolTip.text: root.mode === "stop" ? qsTr("Stop") : qsTr("Play")
        ToolTip.visible: hovered
        onClicked: root.mode === "stop" ? Player.stop() : Player.play(root.station, root.contextOwner ? root.contextOwner.currentContext() : root.context)
    }
}
