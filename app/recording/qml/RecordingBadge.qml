import QtQuick
import QtQuick.Controls
import Wavelorn.App

// "REC" while any station records.
Rectangle {
    id: badge
    objectName: "recordingBadge"

    RecordButtonModel { id: model }

    visible: model.recording
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: Neu.error
    border.color: Neu.ink
    border.width: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Recording")

    Label {
        id: label
        anchors.centerIn: parent
        text: qsTr("REC")
        font.pixelSize: 11
        font.weight: Font.Bold
        color: Neu.onAccent
        Accessible.ignored: true
    }
}
