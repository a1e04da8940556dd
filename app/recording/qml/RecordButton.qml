import QtQuick
import QtQuick.Controls
import Wavelorn.App

// Records the live station; while it does, the tile turns accent and shows the elapsed time.
ToolButton {
    id: control
    objectName: "recordButton"
    property var station

    readonly property bool active: model.recordingThis

    RecordButtonModel {
        id: model
        stationuuid: control.station ? control.station.stationuuid : ""
        onMessageRequested: (text) => Router.showMessage(text, 4000)
    }

    visible: model.available
    padding: 0
    text: active ? qsTr("Stop recording") : qsTr("Record")
    Accessible.name: text
    ToolTip.text: text
    ToolTip.visible: hovered
    onClicked: model.toggle(control.station)

    contentItem: Column {
        topPadding: 9
        spacing: 1
        AppIcon {
            objectName: "recordDot"
            anchors.horizontalCenter: parent.horizontalCenter
            name: "record"
            size: 20
            color: control.active ? Neu.onAccent : Neu.error
        }
        Label {
            objectName: "recordElapsed"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: control.active
            text: model.elapsedText
            font.pixelSize: 10
            font.weight: Font.Bold
            color: Neu.onAccent
        }
    }

    background: Rectangle {
        implicitWidth: 38
        implicitHeight: control.active ? 54 : 38
        radius: Neu.radius
        color: control.active ? Neu.accent : control.down ? control.nt.tabPressedOverlay
             : control.hovered ? control.nt.tabHoverOverlay : "transparent"
        border.width: control.active ? Neu.borderWidth : 0
        border.color: Neu.ink
        FocusRing {
            visible: control.visualFocus
            cornerRadius: parent.radius
            ringColor: control.nt.iconButtonColor
        }
    }
}
