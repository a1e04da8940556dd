import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One candidate of the queue: who it is, what stream was found, and what can be done with it.
NeuPanel {
    id: card
    required property var row
    required property int index
    property CandidateQueueModel queue
    readonly property bool linked: row.linked

    objectName: "candidateCard"
    implicitHeight: body.implicitHeight + 24 + offset
    Accessible.name: row.title

    Rectangle {
        objectName: "candidateCurrentOutline"
        anchors.fill: parent
        anchors.rightMargin: card.offset
        anchors.bottomMargin: card.offset
        visible: card.row.current
        color: "transparent"
        radius: Neu.radius
        border.width: 4
        border.color: Neu.accent
        z: 2
    }

    TapHandler { onTapped: card.queue.setCursor(card.index) }

    ColumnLayout {
        id: body
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12; rightMargin: 12 + card.offset }
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            CheckBox {
                objectName: "candidateSelect"
                checked: card.row.selected
                enabled: !card.linked
                Accessible.name: qsTr("Select %1").arg(card.row.title)
                onClicked: card.queue.toggleSelected(card.row.fid)
            }
            Label {
                objectName: "candidateTitle"
                Layout.fillWidth: true
                text: card.row.title
                font.pixelSize: 17
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            StatusChip { objectName: "candidateStatus"; text: card.row.statusLabel; tone: card.row.statusTone }
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: [card.row.place, card.row.formats, card.row.owner].filter(t => t.length > 0).join("  ·  ")
            visible: text.length > 0
        }
        RowLayout {
            spacing: 12
            LinkLabel { objectName: "candidateFcc"; text: card.row.fccText; link: card.row.fccLink }
            LinkLabel { objectName: "candidateWikidata"; visible: card.row.qid.length > 0; text: card.row.qid; link: card.row.wikidataLink }
        }
        Label {
            Layout.fillWidth: true
            visible: card.row.websiteOverride.length > 0
            text: qsTr("%1 (admin override)").arg(card.row.websiteOverride)
            elide: Text.ElideMiddle
        }
        Label {
            Layout.fillWidth: true
            visible: card.row.website.length > 0
            text: card.row.websiteOverride.length > 0 ? qsTr("Wikidata: %1").arg(card.row.website) : card.row.website
            opacity: card.row.websiteOverride.length > 0 ? 0.6 : 1
            elide: Text.ElideMiddle
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.row.streamUrl.length > 0
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { objectName: "candidateStream"; Layout.fillWidth: true; text: card.row.streamUrl; font.family: "monospace"; elide: Text.ElideMiddle }
                Label { Layout.fillWidth: true; text: card.row.streamInfo; visible: text.length > 0; opacity: 0.7; font.pixelSize: 12 }
            }
            AdminToolButton {
                objectName: "candidateListen"
                iconName: card.row.playing ? "stop" : "play"
                text: card.row.playing ? qsTr("Stop") : qsTr("Listen")
                onClicked: card.queue.listen(card.row.fid)
            }
        }
        Label { Layout.fillWidth: true; visible: text.length > 0; text: card.row.icyName; elide: Text.ElideRight }
        Label {
            objectName: "candidateListenWarning"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.row.listenWarning
            color: Neu.error
            wrapMode: Text.Wrap
        }
        Label { Layout.fillWidth: true; visible: text.length > 0; text: card.row.linkedText; wrapMode: Text.Wrap }
        Repeater {
            model: card.row.hints
            LinkLabel {
                Layout.fillWidth: true
                text: modelData.kind + ": " + modelData.link
                link: modelData.link
            }
        }
        TextEdit {
            Layout.fillWidth: true
            visible: card.row.notes.length > 0
            text: card.row.notes
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: Text.Wrap
            color: Neu.ink
            opacity: 0.8
            clip: true
            height: Math.min(implicitHeight, font.pixelSize * 4.2)
            Layout.maximumHeight: font.pixelSize * 4.2
            activeFocusOnPress: false
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            enabled: !card.row.busy
            Button { objectName: "candidateView"; visible: card.linked; text: qsTr("View station"); onClicked: card.queue.viewStation(card.row.fid) }
            Button { objectName: "candidateEdit"; visible: card.linked && card.row.hasStation; text: qsTr("Edit station"); onClicked: card.queue.editStation(card.row.fid) }
            Button { objectName: "candidateAdd"; visible: card.row.held; enabled: card.row.listened; text: qsTr("Add to catalog"); onClicked: card.queue.add(card.row.fid) }
            Button {
                objectName: "candidateResolve"
                visible: !card.linked
                text: card.row.resolving ? qsTr("Resolving…") : qsTr("Resolve now")
                onClicked: card.queue.resolve(card.row.fid)
                BusyIndicator { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; height: parent.height * 0.7; width: height; visible: card.row.resolving; running: visible }
            }
            Button { objectName: "candidateSetStream"; visible: !card.linked; text: qsTr("Set stream"); onClicked: card.queue.requestStream(card.row.fid) }
            Button { objectName: "candidateSetWebsite"; visible: !card.linked; text: qsTr("Set website"); onClicked: card.queue.requestWebsite(card.row.fid) }
            Button { objectName: "candidateReject"; visible: !card.linked; text: qsTr("Reject"); onClicked: card.queue.requestReject(card.row.fid) }
            Button { objectName: "candidateHistory"; text: card.row.historyShown ? qsTr("Hide history") : qsTr("History"); onClicked: card.queue.toggleHistory(card.row.fid) }
        }
        ColumnLayout {
            objectName: "candidateHistoryPanel"
            Layout.fillWidth: true
            visible: card.row.historyShown
            Label { visible: card.row.historyError.length > 0; text: qsTr("Error: %1").arg(card.row.historyError); color: Neu.error }
            Label { visible: card.row.historyLoaded && card.row.history.length === 0; text: qsTr("None yet") }
            Repeater {
                model: card.row.history
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: modelData.at + "  " + modelData.what + (modelData.detail.length > 0 ? "\n" + modelData.detail : "")
                    font.pixelSize: 12
                }
            }
            Button {
                objectName: "candidateCopyHistory"
                visible: card.row.historyLoaded && card.row.history.length > 0
                text: qsTr("Copy history")
                icon.source: AppIcons.source("copy")
                onClicked: card.queue.copyHistory(card.row.fid)
            }
        }
    }
}
