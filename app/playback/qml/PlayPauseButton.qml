import QtQuick
import QtQuick.Controls
import Wavelorn.App

// Play/pause with a spinner while loading; prominent draws a filled accent circle.
Item {
    id: control
    property bool playing: false
    property bool loading: false
    property real size: 24
    property bool prominent: false
    signal pressed()

    implicitWidth: prominent ? size : size + 16
    implicitHeight: implicitWidth

    BusyIndicator {
        objectName: "playPauseSpinner"
        anchors.centerIn: parent
        width: control.size
        height: control.size
        running: control.loading
        visible: control.loading
    }

    RoundButton {
        objectName: "playPauseButton"
        anchors.fill: parent
        visible: !control.loading
        flat: !control.prominent
        highlighted: control.prominent
        icon.name: control.playing ? "media-playback-pause" : "media-playback-start"
        icon.width: control.prominent ? control.size * 0.56 : control.size
        icon.height: icon.width
        text: control.playing ? "❚❚" : "▶"
        display: AbstractButton.IconOnly
        Accessible.name: control.playing ? qsTr("Pause") : qsTr("Play")
        ToolTip.text: Accessible.name
        ToolTip.visible: hovered
        onClicked: control.pressed()
    }
}
