import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The first page: app bar with search, the configured tabs, and the player bar.
Page {
    id: home
    objectName: "homeScreen"

    function openSearch() { model.searching = true; searchField.forceActiveFocus() }
    function closeSearch() { model.searching = false }

    HomeScreenModel { id: model }

    header: Column {
        ToolBar {
            width: parent.width
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "drawerButton"
                    text: "☰"
                    ToolTip.text: qsTr("Menu")
                    ToolTip.visible: hovered
                    onClicked: drawer.open()
                }
                Label {
                    objectName: "homeTitle"
                    visible: !model.searching
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    text: qsTr("Wavelorn")
                    font.pixelSize: 20
                    font.weight: Font.ExtraBold
                }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    visible: model.searching
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    placeholderText: qsTr("Search stations...")
                    text: model.searchText
                    onTextEdited: model.searchText = text
                    onVisibleChanged: if (visible) forceActiveFocus()
                }
                ToolButton {
                    objectName: "searchButton"
                    text: model.searching ? "✕" : "🔍"
                    ToolTip.text: model.searching ? qsTr("Close search") : qsTr("Search")
                    ToolTip.visible: hovered
                    onClicked: model.searching ? home.closeSearch() : home.openSearch()
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "homeTabs"
            width: parent.width
            visible: !model.searching
            currentIndex: model.currentIndex
            onCurrentIndexChanged: model.currentIndex = currentIndex
            Repeater {
                model: model.tabLabels
                TabButton {
                    objectName: "homeTab_" + index
                    text: modelData
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "handoffBannerSlot"
            Layout.fillWidth: true
            implicitHeight: 0
        }

        StationSearchResults {
            objectName: "searchResults"
            visible: model.searching
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        StackLayout {
            objectName: "homeTabContent"
            visible: !model.searching
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: model.currentIndex
            Repeater {
                model: model.tabIds
                Loader {
                    objectName: "homeTabBody_" + modelData
                    active: StackLayout.isCurrentItem
                    sourceComponent: modelData === "browse" ? browseBody
                                   : modelData === "myStations" ? myStationsBody : recordingsBody
                }
            }
        }

        PlayerBar {
            Layout.fillWidth: true
        }
    }

    AppDrawer { id: drawer; section: "radio" }

    Component { id: browseBody; BrowseScreen { } }
    Component { id: myStationsBody; MyStationsBody { } }
    Component { id: recordingsBody; RecordingsBody { } }
}
