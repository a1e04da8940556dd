import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The time picker of the alarm editor: hours and minutes, by arrows, wheel, keys or typing.
Dialog {
    id: root
    signal picked(int hour, int minute)

    function ask(hour, minute) {
        hours.value = hour
        minutes.value = minute
        open()
        hours.forceActiveFocus()
    }

    objectName: "alarmTimePicker"
    title: qsTr("Alarm time")
    modal: true
    anchors.centerIn: parent
    standardButtons: Dialog.Ok | Dialog.Cancel
    // What is typed counts even before the field gave up the focus.
    function typed(box) {
        const n = parseInt(box.contentItem.text, 10)
        return isNaN(n) ? box.value : Math.max(box.from, Math.min(box.to, n))
    }
    onAccepted: picked(typed(hours), typed(minutes))

    component Digits: SpinBox {
        editable: true
        wrap: true
        font.pixelSize: 24
        Layout.preferredWidth: 150
        textFromValue: (value) => String(value).padStart(2, "0")
        valueFromText: (text) => parseInt(text, 10)
        validator: IntValidator { bottom: 0; top: 59 }
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
    }

    RowLayout {
        spacing: 8
        Digits { id: hours; objectName: "pickerHours"; from: 0; to: 23; Accessible.name: qsTr("Hour") }
        Label { text: ":"; font.pixelSize: 24 }
        Digits { id: minutes; objectName: "pickerMinutes"; from: 0; to: 59; Accessible.name: qsTr("Minute") }
    }
}
