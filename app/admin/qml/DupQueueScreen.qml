import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Duplicates": groups of catalogue stations that look like one, to merge, reject or undo.
Page {
    id: page
    objectName: "dupQueueScreen"
    title: qsTr("Duplicates")
    Component.onCompleted: list.forceActiveFocus()

    DupQueueModel {
        id: dups
        objectName: "dupQueueModel"
        onNotice: (text, ms) => Router.showMessage(text, ms)
        onScrollToRequested: (index) => list.scrollTo(index)
        onFocusSearchRequested: search.forceActiveFocus()
        onRejectPromptRequested: (id, title) => prompt.ask("reject", id, title, qsTr("Why (optional)"), "", qsTr("Reject"))
        onStationOpened: (station) => Router.push("StationDetailScreen", {station: station})
    }

    header: AdminAppBar {
        title: page.title
        section: "dups"
        AdminToolButton { objectName: "dupRefresh"; iconName: "refresh"; text: qsTr("Refresh"); onClicked: dups.refresh() }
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
                        model: dups.classes
                        Button {
                            objectName: "dupClass_" + modelData.klass
                            text: modelData.label
                            checkable: true
                            checked: dups.classFilter === modelData.klass
                            font.pixelSize: 12
                            onClicked: { dups.chooseClass(modelData.klass); list.forceActiveFocus() }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    ComboBox {
                        objectName: "dupStatusFilter"
                        model: dups.statuses
                        currentIndex: Math.max(0, dups.statuses.indexOf(dups.statusFilter))
                        Accessible.name: qsTr("Status")
                        onActivated: (index) => { dups.chooseStatus(dups.statuses[index]); list.forceActiveFocus() }
                    }
                    TextField {
                        id: search
                        objectName: "dupSearchField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Find by station name or URL  ( / )")
                        Accessible.name: qsTr("Find duplicates")
                        Accessible.searchEdit: true
                        onAccepted: { dups.submitSearch(text); list.forceActiveFocus() }
                        Keys.onEscapePressed: list.forceActiveFocus()
                    }
                    AdminToolButton {
                        visible: search.text.length > 0
                        iconName: "close"
                        text: qsTr("Clear search")
                        onClicked: { search.clear(); dups.submitSearch(""); list.forceActiveFocus() }
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "dupList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            spacing: 8
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            model: dups.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Keys.onPressed: (event) => { if (dups.handleKey(event.text)) event.accepted = true }
            onContentYChanged: if (StationText.nearEnd(contentY - originY, height, contentHeight)) dups.loadMore()

            function scrollTo(index) {
                positionViewAtIndex(index, ListView.Contain)
                const target = itemAtIndex(index)
                if (!target)
                    return
                glide.to = Math.max(originY, Math.min(target.y - height * 0.2, contentHeight + originY - height))
                glide.restart()
            }
            NumberAnimation { id: glide; target: list; property: "contentY"; duration: 120 }

            delegate: DupGroupCard { width: ListView.view.width - 16; queue: dups }
            footer: ColumnLayout {
                width: list.width - 16
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: dups.loading; running: visible }
                Label {
                    objectName: "dupEmpty"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 16
                    visible: !dups.loading && list.count === 0 && dups.errorText.length === 0
                    text: qsTr("No groups here")
                }
                Label {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    visible: dups.errorText.length > 0
                    text: qsTr("Error: %1").arg(dups.errorText)
                    color: Neu.error
                    wrapMode: Text.Wrap
                }
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.margins: 6
            text: qsTr("j / k  move   ·   c  confirm   ·   r  reject   ·   u  undo   ·   /  search")
            font.pixelSize: 11
            opacity: 0.7
        }
        PlayerBar { Layout.fillWidth: true }
    }

    AdminPrompt {
        id: prompt
        objectName: "dupPrompt"
        onClosed: list.forceActiveFocus()
        onAnswered: (kind, id, text) => dups.reject(id, text)
    }
}
