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
        Accessible.name: qsTr("Loading")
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
        icon.source: AppIcons.source(control.playing ? "pause" : "play")
        icon.width: control.prominent ? control.size * 0.56 : control.size
        icon.height: control.prominent ? control.size * 0.56 : control.size
        text: control.playing ? qsTr("Pause") : qsTr("Play")
        display: AbstractButton.IconOnly
        ToolTip.text: text
        ToolTip.visible: hovered
        onClicked: control.pressed()
    }
}
