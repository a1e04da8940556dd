import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Editorial lists": the stations of five lists, or any station found by a search.
Page {
    id: page
    objectName: "editorialListsScreen"
    title: qsTr("Editorial lists")

    EditorialListsModel {
        id: lists
        objectName: "editorialListsModel"
        onNotice: (text, ms) => Router.showMessage(text, ms)
        onPromoted: (text, uuid) => Router.showActionMessage(text, 0, qsTr("Edit"), "AdminStationEditorScreen", {uuid: uuid})
    }

    header: AdminAppBar {
        title: page.title
        section: "stations"
        ToolButton {
            objectName: "editorialHelpToggle"
            text: lists.helpShown ? qsTr("Hide explanation") : qsTr("What is this list?")
            onClicked: lists.helpShown = !lists.helpShown
        }
        AdminToolButton { objectName: "editorialRefresh"; iconName: "refresh"; text: qsTr("Refresh"); onClicked: lists.refresh() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        OnAccentTheme {
            Layout.fillWidth: true
            implicitHeight: filters.implicitHeight + 16
            ColumnLayout {
                id: filters
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: lists.lists
                        Button {
                            objectName: "editorialList_" + modelData.key
                            text: modelData.label
                            checkable: true
                            checked: !lists.searching && lists.list === modelData.key
                            font.pixelSize: 12
                            onClicked: lists.chooseList(modelData.key)
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        id: search
                        objectName: "editorialSearchField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Find any station: name, stream URL, homepage or uuid (listed or not)")
                        Accessible.name: qsTr("Find any station")
                        Accessible.searchEdit: true
                        text: lists.searchText
                        onTextEdited: lists.searchText = text
                    }
                    AdminToolButton {
                        visible: search.text.length > 0
                        iconName: "close"
                        text: qsTr("Clear search")
                        onClicked: lists.searchText = ""
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "editorialRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: lists.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            onContentYChanged: if (StationText.nearEnd(contentY - originY, height, contentHeight)) lists.loadMore()
            header: ColumnLayout {
                width: list.width
                // Hidden while searching, it would still hold its room above the results.
                height: visible ? implicitHeight : 0
                visible: !lists.searching
                Label { Layout.margins: 12; Layout.bottomMargin: 0; text: lists.subtitle; font.weight: Font.Bold }
                Label {
                    objectName: "editorialExplanation"
                    Layout.fillWidth: true
                    Layout.margins: 12
                    visible: lists.helpShown
                    text: lists.explanation
                    wrapMode: Text.Wrap
                    opacity: 0.8
                }
            }
            delegate: ItemDelegate {
                id: rowItem
                required property var row
                objectName: "editorialRow"
                width: ListView.view.width
                Accessible.name: row.name
                onClicked: Router.push("AdminStationEditorScreen", {uuid: row.uuid})
                contentItem: RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { Layout.fillWidth: true; text: rowItem.row.name; font.weight: Font.Bold; elide: Text.ElideRight }
                        Label { Layout.fillWidth: true; text: rowItem.row.url; font.family: "monospace"; font.pixelSize: 12; elide: Text.ElideMiddle }
                        Label { Layout.fillWidth: true; visible: text.length > 0; text: rowItem.row.details; font.pixelSize: 12; wrapMode: Text.Wrap }
                        Label {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: rowItem.row.notes
                            font.italic: true
                            font.pixelSize: 12
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                    }
                    BusyIndicator { visible: rowItem.row.busy; running: visible; implicitWidth: 24; implicitHeight: 24 }
                    Button {
                        visible: rowItem.row.list === "merged" && rowItem.row.canonical.length > 0
                        text: qsTr("Open canonical")
                        onClicked: Router.push("AdminStationEditorScreen", {uuid: rowItem.row.canonical})
                    }
                    Button {
                        objectName: "editorialUnpromote"
                        visible: rowItem.row.list === "promoted"
                        enabled: !rowItem.row.busy
                        text: qsTr("Unpromote")
                        onClicked: unpromoteConfirm.ask(rowItem.row.uuid, qsTr("Undo promotion?"),
                                                        qsTr("\"%1\" leaves the catalog and goes back to being the user's private station.").arg(rowItem.row.name),
                                                        qsTr("Unpromote"))
                    }
                    Button {
                        objectName: "editorialPromote"
                        visible: rowItem.row.list === "promotable"
                        enabled: !rowItem.row.busy
                        text: qsTr("Promote")
                        onClicked: lists.promote(rowItem.row.uuid)
                    }
                }
            }
            footer: ColumnLayout {
                width: list.width
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: lists.loading; running: visible }
                Label { objectName: "editorialEmpty"; Layout.alignment: Qt.AlignHCenter; Layout.margins: 16; visible: text.length > 0; text: lists.emptyText }
                Label { Layout.margins: 16; visible: lists.errorText.length > 0; text: qsTr("Error: %1").arg(lists.errorText); color: Neu.error }
            }
        }
        PlayerBar { Layout.fillWidth: true }
    }

    AdminConfirm {
        id: unpromoteConfirm
        objectName: "unpromoteConfirm"
        onConfirmed: (uuid) => lists.unpromote(uuid)
    }
}
