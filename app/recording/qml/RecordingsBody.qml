import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The listener's recordings: one folder at a time, or a search over all of them.
Item {
    id: root
    objectName: "recordingsBody"
    readonly property alias screen: screen
    // Going back inside the screen: a selection is cleared, a folder goes up. False when the
    // screen itself may be left.
    function handleBack() { return screen.goBack() }

    RecordingsScreenModel {
        id: screen
        objectName: "recordingsScreenModel"
        onNotice: (text) => Router.showMessage(text, 4000)
        // A folder made from the picker is the picker's choice.
        onFolderCreated: (purpose, folderId) => { if (purpose === "picker") picker.choose(folderId) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: screen.body !== RecordingsScreenModel.Body.SignedOut

        RecordingsTopRow {
            Layout.fillWidth: true
            visible: !screen.selectionMode
            screen: screen
            onNewFolderRequested: newFolderPrompt.askNew(false)
        }
        RecordingsSelectionBar {
            Layout.fillWidth: true
            visible: screen.selectionMode
            screen: screen
            onMoveRequested: picker.ask(screen.currentFolder, "", qsTr("Move %1 to").arg(screen.selectionCount), "bulk", "")
            onTagRequested: tagPrompt.ask(qsTr("Add tag to %1").arg(screen.selectionCount), "")
            onDeleteRequested: bulkDeleteDialog.open()
        }
        RecordingsBreadcrumb {
            Layout.fillWidth: true
            visible: screen.breadcrumb.length > 0
            screen: screen
        }
        Label {
            objectName: "recordingsWaiting"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: text.length > 0
            text: screen.waitingText
            font.pixelSize: 12
            opacity: 0.8
        }
        ListView {
            id: list
            objectName: "recordingsRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.body === RecordingsScreenModel.Body.List
            clip: true
            model: screen.rows
            keyNavigationEnabled: true
            ScrollBar.vertical: ScrollBar { }
            onDragEnded: if (contentY < -64) screen.reload()
            delegate: Loader {
                width: ListView.view.width
                required property string kind
                required property string rowId
                required property string title
                required property string subtitle
                required property bool subtitleIsRichText
                required property string folderLabel
                required property string source
                required property string details
                required property bool selected
                required property bool playing
                sourceComponent: kind === "folder" ? folderRow : kind === "divider" ? dividerRow : recordingRow
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !list.visible
        }
    }

    Component {
        id: folderRow
        FolderRow {
            screen: root.screen
            folderId: parent.rowId
            name: parent.title
            countText: parent.subtitle
            onRenameRequested: renamePrompt.askFor(folderId, name)
            onMoveRequested: picker.ask(screen.parentOf(folderId), folderId, qsTr("Move \"%1\" to").arg(name), "folder", folderId)
            onDeleteRequested: folderDeleteDialog.ask(folderId, name, screen.folderRecordingCount(folderId))
        }
    }
    Component {
        id: recordingRow
        RecordingRow {
            screen: root.screen
            recordingId: parent.rowId
            title: parent.title
            subtitle: parent.subtitle
            subtitleIsRichText: parent.subtitleIsRichText
            folderLabel: parent.folderLabel
            source: parent.source
            details: parent.details
            selected: parent.selected
            playing: parent.playing
            onMoveRequested: picker.ask(screen.folderOf(recordingId), "", qsTr("Move to folder"), "recording", recordingId)
            onDeleteRequested: recordingDeleteDialog.ask(recordingId, title)
        }
    }
    Component {
        id: dividerRow
        Label {
            objectName: "recordingsAlsoMatches"
            leftPadding: 16
            topPadding: 12
            bottomPadding: 4
            text: qsTr("Also matches in notes")
            font.weight: Font.Bold
            opacity: 0.8
        }
    }

    BusyIndicator {
        objectName: "recordingsProgress"
        anchors.centerIn: parent
        visible: screen.body === RecordingsScreenModel.Body.Progress
        running: visible
    }
    Label {
        objectName: "recordingsEmpty"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: screen.message
    }

    FolderPickerSheet {
        id: picker
        property string purpose
        property string subject
        function ask(current, exclude, title, purpose, subject) {
            picker.current = current
            picker.excludeSubtree = exclude
            picker.title = title
            picker.purpose = purpose
            picker.subject = subject
            picker.open()
        }
        onChosen: (folderId) => {
            if (purpose === "bulk") screen.bulkMove(folderId)
            else if (purpose === "folder") screen.moveFolder(subject, folderId)
            else screen.moveRecording(subject, folderId)
        }
        onNewFolderRequested: newFolderPrompt.askNew(true)
    }
    FolderNamePrompt {
        id: newFolderPrompt
        objectName: "newFolderPrompt"
        property bool forPicker: false
        function askNew(fromPicker) { forPicker = fromPicker; ask(qsTr("New folder"), "") }
        onAnswered: (name) => {
            screen.createFolder(name, forPicker ? picker.current : screen.currentFolder, forPicker ? "picker" : "")
        }
    }
    FolderNamePrompt {
        id: renamePrompt
        objectName: "renameFolderPrompt"
        property string folderId
        function askFor(id, initial) { folderId = id; ask(qsTr("Rename folder"), initial) }
        onAnswered: (name) => screen.renameFolder(folderId, name)
    }
    FolderNamePrompt {
        id: tagPrompt
        objectName: "tagPrompt"
        onAnswered: (text) => screen.bulkTag(text)
    }
    RecordingsDialogs {
        id: dialogs
        screen: root.screen
    }
    readonly property alias folderDeleteDialog: dialogs.folderDelete
    readonly property alias recordingDeleteDialog: dialogs.recordingDelete
    readonly property alias bulkDeleteDialog: dialogs.bulkDelete

    Shortcut {
        sequence: StandardKey.Refresh
        enabled: root.visible && screen.body !== RecordingsScreenModel.Body.SignedOut
        onActivated: screen.reload()
    }
}
