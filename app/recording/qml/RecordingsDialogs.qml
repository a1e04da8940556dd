import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The recordings screen's confirmations. Cancel is the default: Return never deletes.
Item {
    id: root
    required property RecordingsScreenModel screen
    readonly property alias folderDelete: folderDelete
    readonly property alias recordingDelete: recordingDelete
    readonly property alias bulkDelete: bulkDelete

    Dialog {
        id: folderDelete
        objectName: "deleteFolderDialog"
        defaultButton: deleteFolderCancel
        property string folderId
        property int count
        function ask(id, name, n) {
            folderId = id
            count = n
            title = qsTr("Delete \"%1\"?").arg(name)
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 32)
        modal: true
        contentItem: Label {
            objectName: "deleteFolderText"
            wrapMode: Text.Wrap
            text: folderDelete.count > 0
                  ? (folderDelete.count === 1
                     ? qsTr("It holds 1 recording (including subfolders). Keep them and move them up a level, or delete them too?")
                     : qsTr("It holds %1 recordings (including subfolders). Keep them and move them up a level, or delete them too?").arg(folderDelete.count))
                  : qsTr("The folder is empty.")
        }
        footer: DialogButtonBox {
            Button { id: deleteFolderCancel; objectName: "deleteFolderCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "deleteFolderLift"
                text: folderDelete.count > 0 ? qsTr("Keep recordings") : qsTr("Delete folder")
                DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
                onClicked: { folderDelete.close(); root.screen.deleteFolder(folderDelete.folderId, false) }
            }
            Button {
                objectName: "deleteFolderAll"
                visible: folderDelete.count > 0
                text: qsTr("Delete all")
                palette.buttonText: Neu.error
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { folderDelete.close(); root.screen.deleteFolder(folderDelete.folderId, true) }
            }
        }
    }

    Dialog {
        id: recordingDelete
        objectName: "deleteRecordingDialog"
        defaultButton: deleteRecordingCancel
        property string recordingId
        property string name
        function ask(id, title) { recordingId = id; name = title; open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 32)
        modal: true
        title: qsTr("Delete Recording")
        contentItem: Label {
            wrapMode: Text.Wrap
            text: qsTr("Delete \"%1\"?").arg(recordingDelete.name)
        }
        footer: DialogButtonBox {
            Button { id: deleteRecordingCancel; objectName: "deleteRecordingCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "deleteRecordingConfirm"
                text: qsTr("Delete")
                palette.buttonText: Neu.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: root.screen.deleteRecording(recordingId)
    }

    Dialog {
        id: bulkDelete
        objectName: "deleteRecordingsDialog"
        defaultButton: deleteRecordingsCancel
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 32)
        modal: true
        title: qsTr("Delete recordings")
        contentItem: Label {
            wrapMode: Text.Wrap
            text: root.screen.selectionCount === 1 ? qsTr("Delete 1 recording?")
                                                   : qsTr("Delete %1 recordings?").arg(root.screen.selectionCount)
        }
        footer: DialogButtonBox {
            Button { id: deleteRecordingsCancel; objectName: "deleteRecordingsCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "deleteRecordingsConfirm"
                text: qsTr("Delete")
                palette.buttonText: Neu.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: root.screen.bulkDelete()
    }
}
