import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The side drawer of the main screens; section marks the entry of the screen that shows it.
Drawer {
    id: drawer
    objectName: "appDrawer"
    property string section: "radio"

    width: Math.min(300, parent ? parent.width * 0.8 : 300)
    height: parent ? parent.height : 600

    DrawerModel { id: drawerModel }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Label { text: qsTr("Wavelorn"); font.pixelSize: 24; font.weight: Font.Bold }
            Label {
                objectName: "drawerUsername"
                Layout.fillWidth: true
                visible: Account.authenticated && text.length > 0
                text: Account.username
                elide: Text.ElideRight
            }
        }

        Repeater {
            model: drawerModel.entries
            ItemDelegate {
                objectName: "drawerEntry_" + modelData.id
                Layout.fillWidth: true
                text: modelData.label
                highlighted: modelData.id === drawer.section
                onClicked: drawer.activate(modelData)
            }
        }

        ItemDelegate {
            objectName: "drawerAdmin"
            Layout.fillWidth: true
            visible: drawerModel.showAdmin
            text: qsTr("Admin")
            highlighted: drawer.section === "admin"
            onClicked: { drawer.close(); if (drawer.section !== "admin") Router.openRoute("/admin") }
        }
        ItemDelegate {
            objectName: "drawerLogin"
            Layout.fillWidth: true
            visible: !Account.authenticated
            text: qsTr("Login")
            onClicked: { drawer.close(); signIn.start() }
        }
        ItemDelegate {
            objectName: "drawerLogout"
            Layout.fillWidth: true
            visible: Account.authenticated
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
        Label { text: qsTr("Are you sure you want to log out?") }
        footer: DialogButtonBox {
            Button { objectName: "logoutCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "logoutConfirm"; text: qsTr("Logout"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: { drawer.close(); Account.logout() }
    }
}
