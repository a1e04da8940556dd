import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

Page {
    id: page
    objectName: "aboutScreen"
    title: qsTr("About")
    // Not the column's own width, which follows the page's.
    contentWidth: 320

    AboutModel { id: about }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { }
            Label { text: page.title; font.pixelSize: 20; font.weight: Font.ExtraBold; Layout.fillWidth: true }
        }
    }

    BusyIndicator { anchors.centerIn: parent; running: about.loading; visible: running }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        visible: !about.loading

        ColumnLayout {
            width: Math.min(420, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            spacing: 12

            Item { implicitHeight: 4 }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: panel.implicitHeight + 32
                color: Neu.paper
                border.color: Neu.ink
                border.width: Neu.borderWidth
                radius: Neu.radius
                ColumnLayout {
                    id: panel
                    anchors { fill: parent; margins: 16 }
                    Image {
                        Layout.alignment: Qt.AlignHCenter
                        source: AppIcons.appMark()
                        sourceSize: Qt.size(64, 64)
                        Accessible.ignored: true
                    }
                    Label { Layout.alignment: Qt.AlignHCenter; text: qsTr("Wavelorn"); font.pixelSize: 28; font.weight: Font.ExtraBold }
                    Label { objectName: "aboutVersion"; Layout.alignment: Qt.AlignHCenter; text: about.versionLine }
                    Label { objectName: "aboutBuild"; Layout.alignment: Qt.AlignHCenter; text: about.buildLine; font.pixelSize: 12 }
                    Label {
                        objectName: "aboutTagline"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: about.tagline
                    }
                }
            }
            TextEdit {
                objectName: "aboutNotice"
                Layout.fillWidth: true
                visible: about.notice.length > 0
                text: about.notice
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 12
                color: Neu.ink
            }
            Button {
                objectName: "aboutFeedback"
                Layout.alignment: Qt.AlignHCenter
                icon.source: AppIcons.source("mail")
                text: qsTr("Send feedback")
                onClicked: Router.push("FeedbackScreen")
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Button { objectName: "aboutPrivacy"; flat: true; text: qsTr("Privacy Policy"); onClicked: Router.openUrl(about.privacyUrl) }
                Button { objectName: "aboutTerms"; flat: true; text: qsTr("Terms of Service"); onClicked: Router.openUrl(about.termsUrl) }
            }
            ShortcutList {
                objectName: "aboutShortcuts"
                Layout.fillWidth: true
                Layout.bottomMargin: 16
            }
        }
    }
}
