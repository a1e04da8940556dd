import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One recording: play or select it, file it elsewhere, delete it (also by swiping it away).
SwipeDelegate {
    id: root
    required property RecordingsScreenModel screen
    property string recordingId
    property string title
    property string subtitle
    property bool subtitleIsRichText
    property string folderLabel
    property string source
    property string details
    property bool selected
    property bool playing
    signal moveRequested()
    signal deleteRequested()

    objectName: "recordingRow_" + title
    Accessible.name: title + (subtitle.length > 0 && !subtitleIsRichText ? ", " + subtitle : "") + ", " + details
    Accessible.checkable: screen.selectionMode
    Accessible.checked: selected
    onClicked: screen.activate(recordingId)
    onPressAndHold: screen.toggleSelection(recordingId)
    Keys.onMenuPressed: menu.open()

    swipe.right: Rectangle {
        width: parent.width
        height: parent.height
        color: Neu.error
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            name: "delete"
            color: "white"
        }
    }
    swipe.onCompleted: { swipe.close(); root.deleteRequested() }

    contentItem: RowLayout {
        spacing: 12
        CheckBox {
            objectName: "recordingCheck"
            visible: root.screen.selectionMode
            checked: root.selected
            Accessible.name: qsTr("Select %1").arg(root.title)
            onToggled: root.screen.toggleSelection(root.recordingId)
        }
        ToolButton {
            objectName: "recordingPlay"
            visible: !root.screen.selectionMode && root.screen.canPlay
            icon.source: AppIcons.source(root.playing ? "stop" : "play")
            Accessible.name: root.playing ? qsTr("Stop") : qsTr("Play %1").arg(root.title)
            onClicked: root.screen.activate(root.recordingId)
        }
        AppIcon {
            visible: !root.screen.selectionMode && !root.screen.canPlay
            name: "music-note"
            size: 24
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                font.weight: Font.Bold
            }
            Label {
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.subtitle
                textFormat: root.subtitleIsRichText ? Text.StyledText : Text.PlainText
                wrapMode: root.subtitleIsRichText ? Text.Wrap : Text.NoWrap
                maximumLineCount: root.subtitleIsRichText ? 2 : 1
                elide: Text.ElideRight
                font.pixelSize: 13
            }
            Label {
                Layout.fillWidth: true
                visible: root.folderLabel.length > 0
                text: qsTr("in %1").arg(root.folderLabel)
                elide: Text.ElideRight
                font.pixelSize: 12
                opacity: 0.75
            }
            RowLayout {
                spacing: 4
                AppIcon {
                    visible: root.source !== "stream"
                    name: root.source === "mic" ? "mic" : "file"
                    size: 14
                }
                Label {
                    text: root.details
                    font.pixelSize: 12
                    opacity: 0.75
                }
            }
        }
        ToolButton {
            objectName: "recordingMenuButton"
            icon.source: AppIcons.source("more")
            Accessible.name: qsTr("More actions for %1").arg(root.title)
            onClicked: menu.open()
            Menu {
                id: menu
                // Runs once the menu has closed: a dialog opened while it closes would lose the
                // keyboard to the menu's return of focus.
                property var afterClose: null
                onClosed: if (afterClose) { const run = afterClose; afterClose = null; run() }
                MenuItem { objectName: "recordingMove"; text: qsTr("Move to folder…"); onTriggered: menu.afterClose = () => root.moveRequested() }
                MenuItem { objectName: "recordingSelect"; text: qsTr("Select"); onTriggered: root.screen.toggleSelection(root.recordingId) }
                MenuItem { objectName: "recordingDelete"; text: qsTr("Delete"); onTriggered: menu.afterClose = () => root.deleteRequested() }
            }
        }
    }
}
