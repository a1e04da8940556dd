import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

Page {
    id: page
    objectName: "feedbackScreen"
    title: qsTr("Send feedback")

    FeedbackController {
        id: controller
        onRejected: (notice) => Router.showMessage(notice, 4000)
        onSent: (notice) => { Router.showMessage(notice, 4000); Router.back() }
        onFailed: (notice) => Router.showMessage(notice, 4000)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { }
            Label { text: page.title; font.pixelSize: 20; font.weight: Font.ExtraBold; Layout.fillWidth: true }
        }
    }

    ColumnLayout {
        anchors { fill: parent; margins: 16 }
        spacing: 12
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Found a bug or have an idea? Let us know — it goes straight to the developer.")
        }
        Label { text: qsTr("Your feedback") }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * 22
            TextArea {
                id: message
                objectName: "feedbackMessage"
                Accessible.name: qsTr("Your feedback")
                enabled: !controller.sending
                wrapMode: TextEdit.Wrap
                placeholderText: qsTr("What works, what doesn't, what you'd like…")
                onTextChanged: if (length > controller.maxMessageLength) remove(controller.maxMessageLength, length)
            }
        }
        Label { text: qsTr("Email (optional)") }
        TextField {
            id: contact
            objectName: "feedbackContact"
            Accessible.name: qsTr("Email (optional)")
            Layout.fillWidth: true
            enabled: !controller.sending
            placeholderText: qsTr("So we can follow up")
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        Button {
            objectName: "feedbackSend"
            highlighted: true
            enabled: !controller.sending
            icon.source: AppIcons.source("send")
            text: controller.sending ? qsTr("Sending…") : qsTr("Send feedback")
            onClicked: controller.send(message.text, contact.text)
            BusyIndicator {
                Accessible.ignored: true
                anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 }
                width: 16; height: 16
                running: controller.sending
                visible: running
            }
        }
        Item { Layout.fillHeight: true }
    }
}
