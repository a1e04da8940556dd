import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One duplicate group: its members with the canonical choice and exclusions, and its actions.
NeuPanel {
    id: card
    required property var row
    required property int index
    property DupQueueModel queue

    objectName: "dupGroupCard"
    implicitHeight: body.implicitHeight + 24 + offset

    Rectangle {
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
            Label { text: card.row.idText; font.weight: Font.Bold; font.pixelSize: 17 }
            Label { Layout.fillWidth: true; text: card.row.classLabel + "  ·  " + card.row.countText; elide: Text.ElideRight }
            StatusChip { objectName: "dupStatus"; text: card.row.status; tone: card.row.statusTone }
        }
        Label { Layout.fillWidth: true; visible: text.length > 0; text: card.row.notes; wrapMode: Text.Wrap; font.italic: true }
        Label { visible: text.length > 0; text: card.row.decided; opacity: 0.7; font.pixelSize: 12 }

        Repeater {
            model: card.row.members
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                RadioButton {
                    id: canonicalChoice
                    objectName: "dupCanonical"
                    // As wide for either label, so that the members' names line up.
                    Layout.preferredWidth: implicitWidth + Math.max(keptLabel.advanceWidth, makeLabel.advanceWidth)
                                           - (checked ? keptLabel.advanceWidth : makeLabel.advanceWidth)
                    TextMetrics { id: keptLabel; font: canonicalChoice.font; text: qsTr("Canonical (kept)") }
                    TextMetrics { id: makeLabel; font: canonicalChoice.font; text: qsTr("Make canonical") }
                    checked: modelData.canonical
                    text: modelData.canonical ? qsTr("Canonical (kept)") : qsTr("Make canonical")
                    font.pixelSize: 12
                    onClicked: card.queue.chooseCanonical(card.row.id, modelData.uuid)
                }
                CheckBox {
                    objectName: "dupInclude"
                    // Kept in place for the canonical, so that the names line up.
                    opacity: modelData.canonical ? 0 : 1
                    enabled: !modelData.canonical
                    checked: !modelData.excluded
                    Accessible.name: qsTr("Include %1 in the merge").arg(modelData.name)
                    onClicked: card.queue.toggleExcluded(card.row.id, modelData.uuid)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { Layout.fillWidth: true; text: modelData.name; elide: Text.ElideRight; font.weight: Font.Bold }
                    Label { Layout.fillWidth: true; text: modelData.url; font.family: "monospace"; font.pixelSize: 12; elide: Text.ElideMiddle }
                    Label { text: modelData.votes + "  ·  " + modelData.bitrate; font.pixelSize: 12; opacity: 0.7 }
                }
                AdminToolButton {
                    iconName: modelData.playing ? "stop" : "play"
                    text: modelData.playing ? qsTr("Stop") : qsTr("Listen")
                    onClicked: card.queue.listen(modelData.uuid)
                }
                AdminToolButton { iconName: "info"; text: qsTr("Station details"); onClicked: card.queue.openStation(modelData.uuid) }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Button { objectName: "dupConfirm"; text: card.row.confirmText; enabled: card.row.canConfirm; onClicked: card.queue.confirm(card.row.id) }
            Button { objectName: "dupReject"; visible: card.row.pending; enabled: !card.row.busy; text: qsTr("Reject"); onClicked: card.queue.requestReject(card.row.id) }
            Button { objectName: "dupUndo"; visible: card.row.merged; enabled: !card.row.busy; text: qsTr("Undo merge"); onClicked: card.queue.undo(card.row.id) }
            Button { objectName: "dupCompare"; text: card.row.metadataShown ? qsTr("Hide metadata") : qsTr("Compare metadata"); onClicked: card.queue.toggleMetadata(card.row.id) }
        }
        Label { visible: card.row.metadataShown && card.row.metadataError.length > 0; text: card.row.metadataError; color: Neu.error; wrapMode: Text.Wrap; Layout.fillWidth: true }
        ScrollView {
            Layout.fillWidth: true
            visible: card.row.metadataShown && card.row.metadata.length > 0
            implicitHeight: table.implicitHeight + 12
            contentWidth: table.implicitWidth
            GridLayout {
                id: table
                objectName: "dupMetadataTable"
                columns: 1 + (card.row.metadata.length > 0 ? card.row.metadata[0].cells.length : 0)
                columnSpacing: 12
                rowSpacing: 2
                Repeater {
                    model: card.row.metadata
                    Repeater {
                        id: metaRow
                        readonly property var line: modelData
                        model: [{text: line.label, header: true}].concat(line.cells)
                        RowLayout {
                            Layout.preferredWidth: 180
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: modelData.text
                                font.weight: modelData.header || metaRow.line.header ? Font.Bold : Font.Normal
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                            AdminToolButton {
                                visible: modelData.adoptable === true
                                iconName: "check"
                                text: qsTr("Adopt onto canonical")
                                implicitWidth: 28
                                implicitHeight: 28
                                onClicked: card.queue.adopt(card.row.id, metaRow.line.field, modelData.uuid)
                            }
                        }
                    }
                }
            }
        }
    }
}
