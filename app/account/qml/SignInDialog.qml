import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Waits for the browser sign-in. Cancel (or Escape) closes the dialog only; the sign-in goes on
// until it ends. A click outside leaves it open.
Dialog {
    id: dialog
    objectName: "signInDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    defaultButton: signInCancel
    accessibleName: qsTr("Sign in")

    function start() {
        open()
        Account.login()
    }

    Connections {
        target: Account
        function onLoginFinished(error) {
            dialog.close()
            if (error.length > 0)
                Router.showMessage(qsTr("Login failed: %1").arg(error), 4000)
        }
    }

    ColumnLayout {
        spacing: 12
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: dialog.visible; Accessible.ignored: true }
        Label { Layout.alignment: Qt.AlignHCenter; text: qsTr("Waiting for authentication..."); font.weight: Font.Bold }
        Label { Layout.alignment: Qt.AlignHCenter; text: qsTr("Complete sign-in in your browser, then return here.") }
    }
    footer: DialogButtonBox {
        Button {
            id: signInCancel
            objectName: "signInCancel"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
