import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Duplicates": groups of catalogue stations that look like one, to merge, reject or undo.
Page {
    id: page
    objectName: "dupQueueScreen"
    title: qsTr("Duplicates")

    DupQueueModel {
        id: queue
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
        AdminToolButton { objectName: "dupRefresh"; iconName: "refresh"; text: qsTr("Refresh"); onClicked: queue.refresh() }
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
                        model: queue.classes
                        Button {
                            objectName: "dupClass_" + modelData.klass
                            text: modelData.label
                            checkable: true
                            checked: queue.classFilter === modelData.klass
                            font.pixelSize: 12
                            onClicked: { queue.chooseClass(modelData.klass); list.forceActiveFocus() }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    ComboBox {
                        objectName: "dupStatusFilter"
                        model: queue.statuses
                        currentIndex: Math.max(0, queue.statuses.indexOf(queue.statusFilter))
                        Accessible.name: qsTr("Status")
                        onActivated: (index) => { queue.chooseStatus(queue.statuses[index]); list.forceActiveFocus() }
                    }
                    TextField {
                        id: search
                        objectName: "dupSearchField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Find by station name or URL  ( / )")
                        Accessible.name: qsTr("Find duplicates")
                        Accessible.searchEdit: true
                        onAccepted: { queue.submitSearch(text); list.forceActiveFocus() }
                        Keys.onEscapePressed: list.forceActiveFocus()
                    }
                    AdminToolButton {
                        visible: search.text.length > 0
                        iconName: "close"
                        text: qsTr("Clear search")
                        onClicked: { search.clear(); queue.submitSearch(""); list.forceActiveFocus() }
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
            model: queue.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Keys.onPressed: (event) => { if (queue.handleKey(event.text)) event.accepted = true }
            onContentYChanged: if (StationText.nearEnd(contentY - originY, height, contentHeight)) queue.loadMore()

            function scrollTo(index) {
                positionViewAtIndex(index, ListView.Contain)
                const target = itemAtIndex(index)
                if (!target)
                    return
                glide.to = Math.max(originY, Math.min(target.y - height * 0.2, contentHeight + originY - height))
                glide.restart()
            }
            NumberAnimation { id: glide; target: list; property: "contentY"; duration: 120 }

            delegate: DupGroupCard { width: ListView.view.width; queue: queue }
            footer: ColumnLayout {
                width: list.width
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: queue.loading; running: visible }
                Label {
                    objectName: "dupEmpty"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 16
                    visible: !queue.loading && list.count === 0 && queue.errorText.length === 0
                    text: qsTr("No groups here")
                }
                Label {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    visible: queue.errorText.length > 0
                    text: qsTr("Error: %1").arg(queue.errorText)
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
        onAnswered: (kind, id, text) => queue.reject(id, text)
    }
}
