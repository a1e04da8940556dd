import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "FCC wikidata": the candidate queue, worked with the mouse or from the keyboard.
Page {
    id: page
    objectName: "candidateQueueScreen"
    title: qsTr("FCC wikidata")
    Component.onCompleted: list.forceActiveFocus()

    CandidateQueueModel {
        id: candidates
        objectName: "candidateQueueModel"
        onNotice: (text, ms) => Router.showMessage(text, ms)
        onScrollToRequested: (index) => list.scrollTo(index)
        onFocusSearchRequested: search.forceActiveFocus()
        onConfirmAddRequested: (fid, title, text) => addConfirm.ask(fid, title, text, qsTr("Add anyway"))
        onPromptRequested: (kind, fid, title, label, text, confirm) => prompt.ask(kind, fid, title, label, text, confirm)
        onConfirmBulkAddRequested: (title, text) => bulkConfirm.ask(0, title, text, qsTr("Add all"))
        onEditStationRequested: (uuid) => Router.push("AdminStationEditorScreen", {uuid: uuid})
        onStationOpened: (station) => Router.push("StationDetailScreen", {station: station})
    }

    header: AdminAppBar {
        title: page.title
        section: "candidates"
        AdminToolButton {
            objectName: "candidateStatesHelpButton"
            iconName: "info"
            text: qsTr("What do the states mean?")
            onClicked: statesHelp.open()
        }
        AdminToolButton {
            objectName: "candidateRefresh"
            iconName: "refresh"
            text: qsTr("Refresh")
            onClicked: candidates.refresh()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OnAccentTheme {
            Layout.fillWidth: true
            implicitHeight: filterColumn.implicitHeight + 16
            ColumnLayout {
                id: filterColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: candidates.filters
                        Button {
                            objectName: "candidateFilter_" + modelData.status
                            text: modelData.label
                            checkable: true
                            checked: candidates.statusFilter === modelData.status
                            font.pixelSize: 12
                            onClicked: { candidates.chooseFilter(modelData.status); list.forceActiveFocus() }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    AppIcon { name: "search" }
                    TextField {
                        id: search
                        objectName: "candidateSearchField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Call sign, name, city, state, website or stream URL  ( / )")
                        Accessible.name: qsTr("Search candidates")
                        Accessible.searchEdit: true
                        onAccepted: { candidates.submitSearch(text); list.forceActiveFocus() }
                        Keys.onEscapePressed: list.forceActiveFocus()
                    }
                    AdminToolButton {
                        objectName: "candidateSearchClear"
                        visible: search.text.length > 0
                        iconName: "close"
                        text: qsTr("Clear search")
                        onClicked: { search.clear(); candidates.submitSearch(""); list.forceActiveFocus() }
                    }
                }
            }
        }

        RowLayout {
            objectName: "candidateSelectionBar"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: candidates.selectedCount > 0
            Label { text: qsTr("%1 selected").arg(candidates.selectedCount); Layout.fillWidth: true }
            Button { objectName: "candidateBulkAdd"; text: qsTr("Add selected"); enabled: !candidates.bulkRunning; onClicked: candidates.requestBulkAdd() }
            Button { objectName: "candidateBulkReject"; text: qsTr("Reject selected"); enabled: !candidates.bulkRunning; onClicked: candidates.requestBulkReject() }
            Button { objectName: "candidateSelectAll"; text: qsTr("Select all loaded"); enabled: !candidates.bulkRunning; onClicked: candidates.selectAllLoaded() }
            Button { objectName: "candidateClearSelection"; text: qsTr("Clear"); enabled: !candidates.bulkRunning; onClicked: candidates.clearSelection() }
            BusyIndicator { visible: candidates.bulkRunning; running: visible; implicitWidth: 24; implicitHeight: 24 }
        }

        ListView {
            id: list
            objectName: "candidateList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            spacing: 8
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            model: candidates.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Keys.onPressed: (event) => { if (candidates.handleKey(event.text)) event.accepted = true }
            onContentYChanged: if (StationText.nearEnd(contentY - originY, height, contentHeight)) candidates.loadMore()

            // The card at a fifth of the view's height, as a short glide.
            function scrollTo(index) {
                positionViewAtIndex(index, ListView.Contain)
                const target = itemAtIndex(index)
                if (!target)
                    return
                const wanted = Math.max(originY, Math.min(target.y - height * 0.2, contentHeight + originY - height))
                glide.to = wanted
                glide.restart()
            }
            NumberAnimation { id: glide; target: list; property: "contentY"; duration: 120 }

            delegate: CandidateCard {
                width: ListView.view.width - 16
                queue: candidates
            }
            footer: ColumnLayout {
                width: list.width - 16
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: candidates.loading || candidates.loadingMore; running: visible }
                Label {
                    objectName: "candidateEmpty"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 16
                    visible: !candidates.loading && list.count === 0 && candidates.errorText.length === 0
                    text: qsTr("No candidates here")
                }
                Label {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    visible: candidates.errorText.length > 0
                    text: qsTr("Error: %1").arg(candidates.errorText)
                    color: Neu.error
                    wrapMode: Text.Wrap
                }
            }
        }

        Label {
            objectName: "candidateKeyHelp"
            Layout.fillWidth: true
            Layout.margins: 6
            text: qsTr("j / k  move   ·   x  select   ·   p  add   ·   n  resolve now   ·   s  set stream   ·   w  set website   ·   e  edit station   ·   r  reject   ·   /  search")
            font.pixelSize: 11
            opacity: 0.7
            wrapMode: Text.Wrap
        }
        PlayerBar { Layout.fillWidth: true }
    }

    AdminConfirm {
        id: addConfirm
        objectName: "candidateAddConfirm"
        onConfirmed: (fid) => candidates.add(fid)
        onClosed: list.forceActiveFocus()
    }
    AdminConfirm {
        id: bulkConfirm
        objectName: "candidateBulkConfirm"
        onConfirmed: candidates.bulk("promote", "")
        onClosed: list.forceActiveFocus()
    }
    AdminPrompt {
        id: prompt
        objectName: "candidatePrompt"
        onClosed: list.forceActiveFocus()
        onAnswered: (kind, fid, text) => {
            if (kind === "reject") candidates.reject(fid, text)
            else if (kind === "stream") candidates.setStream(fid, text)
            else if (kind === "website") candidates.setWebsite(fid, text)
            else if (kind === "bulkReject") candidates.bulk("reject", text)
        }
    }
    CandidateStatesHelp { id: statesHelp; onClosed: list.forceActiveFocus() }
}
