import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Confirmation, then a progress indicator that cannot be dismissed while the deletion runs.
Item {
    id: flow
    function open() { confirm.open() }

    Dialog {
        id: confirm
        objectName: "deleteAccountDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        // The text's width from the window's, not from the dialog's own: wrapped text sized by
        // the dialog makes its height depend on itself.
        readonly property real boxWidth: Math.min(420, parent.width - 32)
        width: boxWidth
        modal: true
        title: qsTr("Delete account?")
        defaultButton: deleteAccountConfirm
        Label {
            width: confirm.boxWidth - confirm.leftPadding - confirm.rightPadding
            wrapMode: Text.Wrap
            text: qsTr("This permanently deletes your account: saved stations, podcast subscriptions, recordings (including the audio files), and your sign-in identity. This cannot be undone.")
        }
        footer: DialogButtonBox {
            Button { objectName: "deleteAccountCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                id: deleteAccountConfirm
                objectName: "deleteAccountConfirm"
                text: qsTr("Delete forever")
                palette.buttonText: Neu.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: { progress.open(); Account.deleteAccount() }
    }

    Popup {
        id: progress
        objectName: "deleteAccountProgress"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        BusyIndicator { running: progress.visible; Accessible.name: qsTr("Deleting your account") }
    }

    Connections {
        target: Account
        function onDeleteAccountFinished(error) {
            progress.close()
            if (error.length === 0) {
                Router.popToFirst()
                Router.showMessage(qsTr("Your account has been deleted."), 4000)
            } else {
                Router.showMessage(qsTr("Account deletion failed: %1").arg(error), 4000)
            }
        }
    }
}
