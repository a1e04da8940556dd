import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Wavelorn.App

// Podcasts ("/podcasts"): subscribed shows, the charts and the catalogue; or, with the search
// open, the catalogue's matches and the shows the wider index knows.
Page {
    id: page
    objectName: "podcastsScreen"
    title: qsTr("Podcasts")
    // Back closes the search first.
    function handleBack() { return podcasts.handleBack() }

    PodcastsScreenModel {
        id: podcasts
        objectName: "podcastsScreenModel"
        onNotice: (text) => Router.showMessage(text, 4000)
        onNoticeDone: Router.hideMessage()
        onAddUrlRequested: urlDialog.ask()
        onOpmlFileRequested: opmlPicker.open()
        onShowAdded: (show) => Router.push("PodcastDetailScreen", {podcast: show})
    }

    header: ToolBar {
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
                objectName: "podcastsTitle"
                visible: !podcasts.searching
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: page.title
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            TextField {
                id: searchField
                objectName: "podcastSearchField"
                visible: podcasts.searching
                Layout.fillWidth: true
                Layout.leftMargin: 8
                placeholderText: qsTr("Search podcasts...")
                Accessible.name: qsTr("Search podcasts")
                Accessible.searchEdit: true
                text: podcasts.searchText
                onTextEdited: podcasts.searchText = text
                onVisibleChanged: if (visible) forceActiveFocus()
                Keys.onEscapePressed: podcasts.closeSearch()
            }
            ToolButton {
                objectName: "podcastSearchButton"
                icon.source: AppIcons.source(podcasts.searching ? "close" : "search")
                text: podcasts.searching ? qsTr("Close search") : qsTr("Search podcasts")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: podcasts.searching ? podcasts.closeSearch() : podcasts.openSearch()
            }
            ToolButton {
                objectName: "podcastAddMenuButton"
                visible: !podcasts.searching
                icon.source: AppIcons.source("add")
                text: qsTr("Add podcast")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: addMenu.open()
                Menu {
                    id: addMenu
                    objectName: "podcastAddMenu"
                    // Runs once the menu has closed: a dialog opened while it closes would lose
                    // the keyboard to the menu's return of focus.
                    property var afterClose: null
                    onClosed: if (afterClose) { const run = afterClose; afterClose = null; run() }
                    MenuItem {
                        objectName: "podcastAddByUrl"
                        text: qsTr("Add by URL")
                        onTriggered: addMenu.afterClose = () => podcasts.requestAddByUrl()
                    }
                    MenuItem {
                        objectName: "podcastImportOpml"
                        text: qsTr("Import OPML")
                        onTriggered: addMenu.afterClose = () => podcasts.requestImport()
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "podcastRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: podcasts.rows
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            // Rows that arrive late above the others (the listener's own shows) stay in sight when
            // the list was at its top: the view would otherwise keep its current row in place.
            property bool topBeforeInsert: true
            Connections {
                target: podcasts.rows
                function onRowsAboutToBeInserted(parent, first, last) {
                    list.topBeforeInsert = list.atYBeginning
                }
                function onRowsInserted(parent, first, last) {
                    if (first === 0 && list.topBeforeInsert)
                        list.positionViewAtBeginning()
                }
            }
            onContentYChanged: if (StationText.nearEnd(contentY - originY, height, contentHeight)) podcasts.loadMore()

            delegate: Loader {
                width: ListView.view.width
                required property string kind
                required property string text
                required property var show
                required property string title
                required property string subtitle
                required property string imageUrl
                sourceComponent: kind === "heading" ? headingRow
                               : kind === "chips" ? chipsRow
                               : kind === "progress" ? progressRow
                               : kind === "text" ? textRow : showRow
            }

            footer: ColumnLayout {
                width: list.width
                spacing: 8
                BusyIndicator {
                    objectName: "podcastListProgress"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    visible: podcasts.footerBusy
                    running: visible
                }
                Label {
                    objectName: "podcastListText"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: podcasts.footerText
                }
                Button {
                    objectName: "podcastListRetry"
                    Layout.alignment: Qt.AlignHCenter
                    visible: podcasts.canRetry
                    flat: true
                    text: qsTr("Retry")
                    onClicked: podcasts.retry()
                }
                Item { implicitHeight: 8 }
            }
        }

        PlayerBar {
            Layout.fillWidth: true
        }
    }

    Component {
        id: headingRow
        Label {
            objectName: "podcastHeading_" + parent.text
            leftPadding: 16
            topPadding: 16
            bottomPadding: 4
            text: parent.text
            font.pixelSize: 16
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
    }
    Component {
        id: chipsRow
        PodcastCategoryChips { screen: podcasts }
    }
    Component {
        id: progressRow
        Item {
            implicitHeight: 64
            BusyIndicator {
                objectName: "podcastSectionProgress"
                anchors.centerIn: parent
                running: true
            }
        }
    }
    Component {
        id: textRow
        Label {
            objectName: "podcastSectionText"
            leftPadding: 16
            rightPadding: 16
            topPadding: 8
            bottomPadding: 8
            wrapMode: Text.Wrap
            text: parent.text
            opacity: 0.8
        }
    }
    Component {
        id: showRow
        PodcastShowRow {
            readonly property bool found: parent.kind === "discovered"
            show: parent.show
            title: parent.title
            subtitle: parent.subtitle
            imageUrl: parent.imageUrl
            addable: found
            onClicked: Router.push(found ? "PodcastPreviewScreen" : "PodcastDetailScreen", {podcast: show})
            onAddRequested: podcasts.addDiscovered(show.feed_url)
        }
    }

    AppDrawer { id: drawer; section: "podcasts" }

    AddPodcastUrlDialog {
        id: urlDialog
        onAnswered: (url) => podcasts.addByUrl(url)
    }
    FileDialog {
        id: opmlPicker
        objectName: "opmlPicker"
        // The page may be made before it is shown in a window.
        parentWindow: page.Window.window
        title: qsTr("Import OPML")
        fileMode: FileDialog.OpenFile
        currentFolder: podcasts.opmlFolder
        nameFilters: [qsTr("OPML files (*.opml *.xml)")]
        onAccepted: podcasts.importOpmlFile(selectedFile)
    }
}
