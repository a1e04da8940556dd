import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Seven chips, Mon to Sun; toggled(day) with 1 = Monday ... 7 = Sunday.
Flow {
    id: root
    property var selected: []
    signal toggled(int day)

    spacing: 6
    Repeater {
        model: [qsTr("Mon"), qsTr("Tue"), qsTr("Wed"), qsTr("Thu"), qsTr("Fri"), qsTr("Sat"), qsTr("Sun")]
        Button {
            objectName: "weekdayChip" + (index + 1)
            checkable: true
            checked: root.selected.indexOf(index + 1) >= 0
            text: modelData
            // Filled when chosen, outlined when not.
            outlined: !checked
            Accessible.checkable: true
            Accessible.checked: checked
            onClicked: root.toggled(index + 1)
        }
    }
}
