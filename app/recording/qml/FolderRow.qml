import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A subfolder: opens on a tap; rename, move and delete from its menu.
ItemDelegate {
    id: root
    required property RecordingsScreenModel screen
    property string folderId
    property string name
    property string countText
    signal renameRequested()
    signal moveRequested()
    signal deleteRequested()

    objectName: "folderRow_" + name
    Accessible.name: name + ", " + countText
    onClicked: screen.enterFolder(folderId)

    contentItem: RowLayout {
        spacing: 12
        AppIcon { name: "folder"; size: 28 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.name
                elide: Text.ElideRight
                font.weight: Font.Bold
            }
            Label {
                text: root.countText
                font.pixelSize: 12
                opacity: 0.75
            }
        }
        ToolButton {
            objectName: "folderMenuButton"
            icon.source: AppIcons.source("more")
            Accessible.name: qsTr("More actions for %1").arg(root.name)
            onClicked: menu.open()
            Menu {
                id: menu
                // Runs once the menu has closed: a dialog opened while it closes would lose the
                // keyboard to the menu's return of focus.
                property var afterClose: null
                onClosed: if (afterClose) { const run = afterClose; afterClose = null; run() }
                MenuItem { objectName: "folderRename"; text: qsTr("Rename"); onTriggered: menu.afterClose = () => root.renameRequested() }
                MenuItem { objectName: "folderMove"; text: qsTr("Move…"); onTriggered: menu.afterClose = () => root.moveRequested() }
                MenuItem { objectName: "folderDelete"; text: qsTr("Delete"); onTriggered: menu.afterClose = () => root.deleteRequested() }
            }
        }
    }
}
