import QtQuick
import QtQuick.Controls
import Wavelorn.App

// Asks for a feed address. Answers with the trimmed text; cancelled or blank answers nothing.
Dialog {
    id: root
    objectName: "addPodcastUrlDialog"
    signal answered(string url)

    function ask() {
        field.text = ""
        root.open()
        field.forceActiveFocus()
    }
    function submit() {
        const text = field.text.trim()
        root.close()
        if (text.length > 0)
            root.answered(text)
    }

    title: qsTr("Add podcast by URL")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 32 : 460)
    modal: true

    contentItem: TextField {
        id: field
        objectName: "podcastUrlField"
        placeholderText: qsTr("https://example.com/feed.xml")
        Accessible.name: qsTr("Feed URL")
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: root.submit()
    }
    footer: DialogButtonBox {
        Button { objectName: "podcastUrlCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "podcastUrlAdd"
            text: qsTr("Add")
            DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
            onClicked: root.submit()
        }
    }
}
