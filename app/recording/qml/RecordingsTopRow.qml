import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Filter, sort and the new-folder button above the list.
RowLayout {
    id: root
    required property RecordingsScreenModel screen
    signal newFolderRequested()
    spacing: 4

    TextField {
        objectName: "recordingsFilter"
        Layout.fillWidth: true
        Layout.margins: 8
        visible: root.screen.showsTools
        placeholderText: qsTr("Search title, artist, tags, notes…")
        Accessible.name: qsTr("Search recordings")
        text: root.screen.filterText
        onTextEdited: root.screen.filterText = text
        Keys.onEscapePressed: root.screen.filterText = ""
    }
    Item { Layout.fillWidth: true; visible: !root.screen.showsTools }
    ToolButton {
        objectName: "recordingsSort"
        visible: root.screen.showsTools
        icon.source: AppIcons.source("sort")
        Accessible.name: qsTr("Sort")
        ToolTip.text: qsTr("Sort")
        ToolTip.visible: hovered
        onClicked: sortMenu.open()
        Menu {
            id: sortMenu
            objectName: "recordingsSortMenu"
        }
        // A Repeater inside a Menu makes no menu items: they are handed to the menu one by one.
        Instantiator {
            model: root.screen.sortLabels
            delegate: MenuItem {
                required property int index
                required property string modelData
                objectName: "recordingsSort_" + index
                text: modelData
                checkable: true
                checked: root.screen.sort === index
                onTriggered: root.screen.sort = index
            }
            onObjectAdded: (index, object) => sortMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => sortMenu.removeItem(object)
        }
    }
    ToolButton {
        objectName: "recordingsNewFolder"
        Layout.rightMargin: 8
        icon.source: AppIcons.source("folder-new")
        Accessible.name: qsTr("New folder")
        ToolTip.text: qsTr("New folder")
        ToolTip.visible: hovered
        onClicked: root.newFolderRequested()
    }
}
