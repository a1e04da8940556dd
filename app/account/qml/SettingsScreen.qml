import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Theme, account pages, account deletion.
Page {
    id: page
    objectName: "settingsScreen"
    title: qsTr("Settings")

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { objectName: "settingsBack" }
            Label { text: page.title; font.pixelSize: 20; font.weight: Font.ExtraBold; Layout.fillWidth: true }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 12

            Label { Layout.margins: 16; Layout.bottomMargin: 0; text: qsTr("Appearance"); font.weight: Font.Bold }
            RowLayout {
                Layout.leftMargin: 16
                spacing: 0
                Repeater {
                    model: [{label: qsTr("System"), icon: "theme-system"}, {label: qsTr("Light"), icon: "theme-light"},
                            {label: qsTr("Dark"), icon: "theme-dark"}]
                    Button {
                        objectName: "themeMode_" + index
                        icon.source: AppIcons.source(modelData.icon)
                        text: modelData.label
                        checkable: true
                        checked: Account.themeMode === index
                        highlighted: checked
                        onClicked: Account.setThemeMode(index)
                    }
                }
            }

            Label {
                objectName: "settingsSignedOut"
                Layout.margins: 16
                visible: !Account.authenticated
                text: qsTr("Log in to manage your account.")
            }

            ColumnLayout {
                objectName: "settingsAccount"
                visible: Account.authenticated
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 8
                Label { text: qsTr("Account"); font.weight: Font.Bold }
                Button { objectName: "changePassword"; text: qsTr("Change Password"); flat: true; onClicked: Account.openPasswordPage() }
                Button { objectName: "securitySettings"; text: qsTr("Security Settings"); flat: true; onClicked: Account.openSecurityPage() }
                Label { text: qsTr("Danger zone"); font.weight: Font.Bold; Layout.topMargin: 16 }
                Button {
                    objectName: "deleteAccount"
                    text: qsTr("Delete Account")
                    flat: true
                    palette.buttonText: Neu.error
                    onClicked: deleteDialog.open()
                }
            }
        }
    }

    DeleteAccountDialogs { id: deleteDialog }
}
