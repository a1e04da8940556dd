import QtQuick
import QtQuick.Controls
import Wavelorn.App

// A yes-or-no question; Cancel is the default so that Return never does the deed.
Dialog {
    id: root
    property string text
    property string confirmText: qsTr("OK")
    property var key
    signal confirmed(var key)

    function ask(keyValue, titleText, bodyText, confirm) {
        key = keyValue
        title = titleText
        text = bodyText
        confirmText = confirm
        open()
    }

    objectName: "adminConfirm"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 32 : 480)
    modal: true
    defaultButton: cancel
    onAccepted: root.confirmed(root.key)
    contentItem: Label {
        objectName: "adminConfirmText"
        text: root.text
        wrapMode: Text.Wrap
    }
    footer: DialogButtonBox {
        Button { id: cancel; objectName: "adminConfirmCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button { objectName: "adminConfirmOk"; text: root.confirmText; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
    }
}
