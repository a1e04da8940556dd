import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Continue “…” — last played on …": what another of the listener's devices played.
Rectangle {
    id: banner
    objectName: "handoffBanner"
    visible: bannerModel.shown
    implicitHeight: visible ? row.implicitHeight + 16 : 0
    color: Neu.paper
    border.color: Neu.ink
    border.width: Neu.borderWidth
    Accessible.role: Accessible.AlertMessage
    Accessible.name: bannerModel.text

    HandoffBannerModel { id: bannerModel; objectName: "handoffBannerModel" }

    RowLayout {
        id: row
        anchors { fill: parent; margins: 8 }
        AppIcon { name: "this-device" }
        Label {
            objectName: "handoffBannerText"
            Layout.fillWidth: true
            text: bannerModel.text
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "handoffBannerDismiss"
            text: qsTr("Dismiss")
            flat: true
            onClicked: bannerModel.dismiss()
        }
        Button {
            objectName: "handoffBannerContinue"
            text: qsTr("Continue")
            flat: true
            onClicked: bannerModel.continuePlaying()
        }
    }
}
