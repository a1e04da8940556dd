import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A question with one text field: Return confirms, Escape cancels. Answers the text.
Dialog {
    id: root
    property string label
    property string confirmText: qsTr("OK")
    property string kind
    property var key
    signal answered(string kind, var key, string text)

    function ask(kindName, keyValue, titleText, labelText, initial, confirm) {
        kind = kindName
        key = keyValue
        title = titleText
        label = labelText
        confirmText = confirm
        field.text = initial
        open()
        field.forceActiveFocus()
    }

    objectName: "adminPrompt"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 32 : 480)
    modal: true
    onOpened: field.forceActiveFocus()
    onAccepted: root.answered(root.kind, root.key, field.text)

    contentItem: ColumnLayout {
        TextField {
            id: field
            objectName: "adminPromptField"
            Layout.fillWidth: true
            placeholderText: root.label
            Accessible.name: root.label
            onAccepted: root.accept()
        }
    }
    footer: DialogButtonBox {
        Button { objectName: "adminPromptCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button { objectName: "adminPromptConfirm"; text: root.confirmText; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
    }
}
