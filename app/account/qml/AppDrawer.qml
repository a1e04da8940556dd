import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The side drawer of the main screens; section marks the entry of the screen that shows it.
// It opens with the focus on its first entry; the arrow keys move between the entries.
Drawer {
    id: drawer
    objectName: "appDrawer"
    property string section: "radio"

    width: Math.min(300, parent ? parent.width * 0.8 : 300)
    height: parent ? parent.height : 600
    accessibleName: qsTr("Menu")

    DrawerModel { id: drawerModel }

    component Entry: ItemDelegate {
        Layout.fillWidth: true
        Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            Image {
                source: AppIcons.appMark()
                sourceSize: Qt.size(40, 40)
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: qsTr("Wavelorn"); font.pixelSize: 24; font.weight: Font.Bold }
                Label {
                    objectName: "drawerUsername"
                    Layout.fillWidth: true
                    visible: Account.authenticated && text.length > 0
                    text: Account.username
                    elide: Text.ElideRight
                }
            }
        }

        Repeater {
            model: drawerModel.entries
            Entry {
                objectName: "drawerEntry_" + modelData.id
                focus: index === 0
                icon.source: AppIcons.source(modelData.icon)
                text: modelData.label
                highlighted: modelData.id === drawer.section
                onClicked: drawer.activate(modelData)
            }
        }

        Entry {
            objectName: "drawerAdmin"
            visible: drawerModel.showAdmin
            icon.source: AppIcons.source("shield")
            text: qsTr("Admin")
            highlighted: drawer.section === "admin"
            onClicked: { drawer.close(); if (drawer.section !== "admin") Router.openRoute("/admin") }
        }
        Entry {
            objectName: "drawerLogin"
            visible: !Account.authenticated
            icon.source: AppIcons.source("login")
            text: qsTr("Login")
            onClicked: { drawer.close(); signIn.start() }
        }
        Entry {
            objectName: "drawerLogout"
            visible: Account.authenticated
            icon.source: AppIcons.source("logout")
            text: qsTr("Logout")
            onClicked: logoutDialog.open()
        }
        Item { Layout.fillHeight: true }
    }

    function activate(entry) {
        drawer.close()
        if (entry.id === drawer.section)
            return
        if (entry.route === "")
            Router.popToFirst()
        else
            Router.openRoute(entry.route)
    }

    SignInDialog { id: signIn }

    Dialog {
        id: logoutDialog
        objectName: "logoutDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Logout")
        defaultButton: logoutConfirm
        Label { text: qsTr("Are you sure you want to log out?") }
        footer: DialogButtonBox {
            Button { objectName: "logoutCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { id: logoutConfirm; objectName: "logoutConfirm"; text: qsTr("Logout"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: { drawer.close(); Account.logout() }
    }
}
