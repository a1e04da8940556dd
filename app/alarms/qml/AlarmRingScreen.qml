import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The full-screen face of a ringing alarm: the time, the station, Snooze and Dismiss.
Pane {
    id: root
    objectName: "alarmRingScreen"
    focus: true
    padding: 24

    AlarmRingModel { id: ring; objectName: "alarmRingModel" }

    // Nothing under the ring screen takes a click meant for it.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width, 420)
        spacing: 16

        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "alarm"; size: 64 }
        Label {
            objectName: "ringClock"
            // As wide as the column, never wider: a long time shrinks instead of pushing it.
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 32
            text: ring.clockText
            font.pixelSize: 88
            font.weight: Font.Bold
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            StationFavicon { url: ring.stationFavicon; size: 32 }
            Label {
                objectName: "ringStation"
                text: ring.stationName
                font.pixelSize: 18
                elide: Text.ElideRight
                Layout.maximumWidth: 360
            }
        }
        Label {
            objectName: "ringToneNote"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ring.toneNote
            opacity: 0.75
        }
        Button {
            objectName: "snoozeButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.topMargin: 24
            highlighted: true
            focus: true
            text: ring.snoozeText
            font.pixelSize: 18
            onClicked: ring.snooze()
        }
        OutlinedButton {
            objectName: "dismissButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            text: qsTr("Dismiss")
            font.pixelSize: 18
            onClicked: ring.dismiss()
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Dismiss stops the radio.")
            font.pixelSize: 12
            opacity: 0.75
        }
    }
}
