import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The first page: app bar with search, the configured tabs, and the player bar.
Page {
    id: home
    objectName: "homeScreen"
    title: qsTr("Wavelorn")

    function openSearch() { homeModel.searching = true; searchField.forceActiveFocus() }
    function closeSearch() { homeModel.searching = false }
    // Back inside the home screen: the search closes, or the open tab goes back within itself.
    function handleBack() {
        if (homeModel.searching) {
            closeSearch()
            return true
        }
        const loader = tabBodies.itemAt(homeModel.currentIndex)
        return !!(loader && loader.item && loader.item.handleBack && loader.item.handleBack())
    }

    HomeScreenModel { id: homeModel; objectName: "homeModel" }

    header: Column {
        ToolBar {
            width: parent.width
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "drawerButton"
                    icon.source: AppIcons.source("menu")
                    text: qsTr("Menu")
                    display: AbstractButton.IconOnly
                    ToolTip.text: text
                    ToolTip.visible: hovered
                    onClicked: drawer.open()
                }
                Label {
                    objectName: "homeTitle"
                    visible: !homeModel.searching
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    text: qsTr("Wavelorn")
                    font.pixelSize: 20
                    font.weight: Font.ExtraBold
                }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    visible: homeModel.searching
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    placeholderText: qsTr("Search stations...")
                    Accessible.name: qsTr("Search stations")
                    Accessible.searchEdit: true
                    text: homeModel.searchText
                    onTextEdited: homeModel.searchText = text
                    onVisibleChanged: if (visible) forceActiveFocus()
                }
                ToolButton {
                    objectName: "searchButton"
                    icon.source: AppIcons.source(homeModel.searching ? "close" : "search")
                    text: homeModel.searching ? qsTr("Close search") : qsTr("Search")
                    display: AbstractButton.IconOnly
                    ToolTip.text: text
                    ToolTip.visible: hovered
                    onClicked: homeModel.searching ? home.closeSearch() : home.openSearch()
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "homeTabs"
            width: parent.width
            visible: !homeModel.searching
            // Kept in step both ways without a binding: the bar sets its own index as tabs come.
            // The model holds the selection; the bar shows it and reports the listener's clicks.
            Component.onCompleted: currentIndex = homeModel.currentIndex
            Connections {
                target: homeModel
                function onCurrentIndexChanged() { tabs.currentIndex = homeModel.currentIndex }
                function onTabsChanged() { Qt.callLater(() => tabs.currentIndex = homeModel.currentIndex) }
            }
            Repeater {
                model: homeModel.tabLabels
                TabButton {
                    objectName: "homeTab_" + index
                    text: modelData
                    onClicked: homeModel.currentIndex = index
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        HandoffBanner {
            Layout.fillWidth: true
            Layout.margins: visible ? 8 : 0
        }

        StationSearchResults {
            objectName: "searchResults"
            visible: homeModel.searching
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        StackLayout {
            objectName: "homeTabContent"
            visible: !homeModel.searching
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: homeModel.currentIndex
            Repeater {
                id: tabBodies
                model: homeModel.tabIds
                Loader {
                    objectName: "homeTabBody_" + modelData
                    // Not StackLayout.isCurrentItem: Qt 6.4 never frees that attached object.
                    active: index === homeModel.currentIndex
                    readonly property int body: homeModel.tabBody(modelData)
                    sourceComponent: body === HomeScreenModel.TabBody.Browse ? browseBody
                                   : body === HomeScreenModel.TabBody.MyStations ? myStationsBody : recordingsBody
                }
            }
        }

        PlayerBar {
            id: playerBar
            Layout.fillWidth: true
        }
    }

    RoundButton {
        objectName: "addStationButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        // Above the player bar.
        anchors.bottomMargin: 16 + (playerBar.visible ? playerBar.height : 0)
        visible: !homeModel.searching && homeModel.currentTab === "myStations" && Account.authenticated
        highlighted: true
        width: 56
        height: 56
        icon.source: AppIcons.source("add")
        icon.width: 28
        icon.height: 28
        text: qsTr("Add station")
        display: AbstractButton.IconOnly
        ToolTip.text: text
        ToolTip.visible: hovered
        onClicked: Router.push("StationEditScreen", {})
    }

    AppDrawer { id: drawer; section: "radio" }
    Shortcut {
        sequences: KeyboardShortcuts.sequences(KeyboardShortcuts.Command.Menu)
        onActivated: drawer.open()
    }

    Component { id: browseBody; BrowseScreen { } }
    Component { id: myStationsBody; MyStationsBody { } }
    Component { id: recordingsBody; RecordingsBody { } }
}
