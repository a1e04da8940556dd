import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Asks for a name. Answers with the trimmed text; blank or cancelled answers nothing.
Dialog {
    id: root
    signal answered(string text)

    function ask(title, initial) {
        root.title = title
        field.text = initial || ""
        root.visible = true
        field.forceActiveFocus()
        field.selectAll()
    }
    function submit() {
        const text = field.text.trim()
        root.close()
        if (text.length > 0)
            root.answered(text)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    modal: true

    contentItem: TextField {
        id: field
        objectName: "folderNameField"
        placeholderText: qsTr("Name")
        Accessible.name: qsTr("Name")
        maximumLength: 100
        onAccepted: root.submit()
    }
    footer: DialogButtonBox {
        Button { objectName: "folderNameCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "folderNameOk"
            text: qsTr("OK")
            DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
            onClicked: root.submit()
        }
    }
}
