import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Your session expired": sign in again or dismiss.
Rectangle {
    id: banner
    objectName: "sessionBanner"
    property bool shown: false
    signal signIn()
    signal dismiss()

    visible: shown
    height: shown ? row.implicitHeight + 16 : 0
    color: Neu.paper
    border.color: Neu.ink
    border.width: Neu.borderWidth

    RowLayout {
        id: row
        anchors { fill: parent; margins: 8 }
        AppIcon { name: "lock" }
        Label {
            Layout.fillWidth: true
            text: qsTr("Your session expired. Please sign in again.")
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "sessionBannerSignIn"
            text: qsTr("Sign in")
            flat: true
            onClicked: banner.signIn()
        }
        Button {
            objectName: "sessionBannerDismiss"
            text: qsTr("Dismiss")
            flat: true
            onClicked: banner.dismiss()
        }
    }
}
