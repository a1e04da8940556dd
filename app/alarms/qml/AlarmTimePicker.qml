import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The time picker of the alarm editor: hours and minutes on two tumblers.
Dialog {
    id: root
    signal picked(int hour, int minute)

    function ask(hour, minute) {
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
    }

    objectName: "alarmTimePicker"
    title: qsTr("Alarm time")
    modal: true
    anchors.centerIn: parent
    standardButtons: Dialog.Ok | Dialog.Cancel
    onAccepted: picked(hours.currentIndex, minutes.currentIndex)

    component Digits: Tumbler {
        Layout.preferredWidth: 72
        Layout.preferredHeight: 160
        visibleItemCount: 5
        delegate: Component {
            Label {
                text: String(modelData).padStart(2, "0")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 24
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
            }
        }
    }

    RowLayout {
        anchors.centerIn: parent
        spacing: 8
        Digits { id: hours; objectName: "pickerHours"; model: 24; Accessible.name: qsTr("Hour") }
        Label { text: ":"; font.pixelSize: 24 }
        Digits { id: minutes; objectName: "pickerMinutes"; model: 60; Accessible.name: qsTr("Minute") }
    }
}
