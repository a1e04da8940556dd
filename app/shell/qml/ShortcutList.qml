import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Keyboard shortcuts": the keys and what they do, one row each.
ColumnLayout {
    spacing: 4

    Label {
        text: qsTr("Keyboard shortcuts")
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
    }
    Repeater {
        model: KeyboardShortcuts.rows
        RowLayout {
            objectName: "shortcutRow"
            Layout.fillWidth: true
            spacing: 12
            Label {
                objectName: "shortcutKeys"
                Layout.preferredWidth: 150
                text: modelData.keys
                wrapMode: Text.Wrap
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "shortcutAction"
                Layout.fillWidth: true
                text: modelData.action
                wrapMode: Text.Wrap
            }
        }
    }
}
