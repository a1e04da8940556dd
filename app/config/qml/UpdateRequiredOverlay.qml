import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Covers the whole window while this version is below the configuration's minimum.
Rectangle {
    id: overlay
    objectName: "updateRequiredOverlay"
    color: Neu.paper

    // Swallows every click and key so nothing underneath can be used.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: (w) => w.accepted = true }
    Keys.onPressed: (event) => event.accepted = true
    Component.onCompleted: forceActiveFocus()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(420, overlay.width - 32)
        spacing: 16

        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "refresh"; size: 48 }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Update required")
            font.pixelSize: 28
            font.weight: Font.ExtraBold
        }
        Label {
            objectName: "updateRequiredMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Config.versionGate.message.length > 0 ? Config.versionGate.message
                  : qsTr("This version of Wavelorn is no longer supported. Please update to keep listening.")
        }
        Label {
            objectName: "updateRequiredDownload"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Download the latest Wavelorn from ") + Config.productSiteUrl + "."
        }
        Button {
            objectName: "getUpdateButton"
            Layout.alignment: Qt.AlignHCenter
            visible: Config.storeUrl.length > 0
            highlighted: true
            icon.source: AppIcons.source("open-external")
            text: qsTr("Get the update")
            onClicked: Router.openUrl(Config.storeUrl)
        }
        Button {
            objectName: "checkAgainButton"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: qsTr("Check again")
            onClicked: Config.refresh()
        }
    }
}
