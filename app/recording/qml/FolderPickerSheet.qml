import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Choose a folder (or the top level) to file something into; dismissing it chooses nothing.
// An id of "" is the top level.
Drawer {
    id: root
    property string title: qsTr("Move to folder")
    property alias current: picker.current
    property alias excludeSubtree: picker.excludeSubtree
    signal chosen(string folderId)
    signal newFolderRequested()

    function choose(folderId) { root.chosen(folderId); root.close() }

    objectName: "folderPickerSheet"
    accessibleName: title
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(header.implicitHeight + list.contentHeight + 24, parent ? parent.height * 0.7 : 0)

    FolderPickerModel { id: picker }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        spacing: 0
        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Label {
                objectName: "folderPickerTitle"
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                font.weight: Font.Bold
                font.pixelSize: 16
            }
            Button {
                objectName: "folderPickerNewFolder"
                flat: true
                text: qsTr("New folder")
                icon.source: AppIcons.source("folder-new")
                onClicked: root.newFolderRequested()
            }
        }
        ListView {
            id: list
            objectName: "folderPickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: picker.rows
            focus: true
            keyNavigationEnabled: true
            delegate: ItemDelegate {
                required property var modelData
                objectName: "folderPickerRow_" + (modelData.id === "" ? "top" : modelData.name)
                width: ListView.view.width
                leftPadding: modelData.depth < 0 ? 16 : 16 + 20 * modelData.depth
                Accessible.name: modelData.name
                Accessible.checkable: true
                Accessible.checked: modelData.checked
                onClicked: root.choose(modelData.id)
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: modelData.depth < 0 ? "home" : "folder"; size: 20 }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.name
                        elide: Text.ElideRight
                    }
                    AppIcon { visible: modelData.checked; name: "check"; size: 20 }
                }
            }
        }
    }
}
