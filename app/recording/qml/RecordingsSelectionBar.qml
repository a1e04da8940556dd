import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Selection mode: what to do with every selected recording.
ToolBar {
    id: root
    required property RecordingsScreenModel screen
    signal moveRequested()
    signal tagRequested()
    signal deleteRequested()

    RowLayout {
        anchors.fill: parent
        spacing: 4
        ToolButton {
            objectName: "recordingsClearSelection"
            icon.source: AppIcons.source("close")
            Accessible.name: qsTr("Clear selection")
            ToolTip.text: qsTr("Clear selection")
            ToolTip.visible: hovered
            onClicked: root.screen.clearSelection()
        }
        Label {
            objectName: "recordingsSelectionCount"
            Layout.fillWidth: true
            text: qsTr("%1 selected").arg(root.screen.selectionCount)
            font.weight: Font.Bold
        }
        ToolButton {
            objectName: "recordingsBulkMove"
            icon.source: AppIcons.source("folder")
            Accessible.name: qsTr("Move to folder")
            ToolTip.text: qsTr("Move to folder")
            ToolTip.visible: hovered
            onClicked: root.moveRequested()
        }
        ToolButton {
            objectName: "recordingsBulkTag"
            icon.source: AppIcons.source("tag")
            Accessible.name: qsTr("Add tag")
            ToolTip.text: qsTr("Add tag")
            ToolTip.visible: hovered
            onClicked: root.tagRequested()
        }
        ToolButton {
            objectName: "recordingsBulkDelete"
            icon.source: AppIcons.source("delete")
            Accessible.name: qsTr("Delete")
            ToolTip.text: qsTr("Delete")
            ToolTip.visible: hovered
            onClicked: root.deleteRequested()
        }
    }
}
