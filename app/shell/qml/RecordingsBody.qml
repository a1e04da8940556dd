import QtQuick
import QtQuick.Controls
import Wavelorn.App

// Recordings: an empty state until the library can be loaded.
Item {
    objectName: "recordingsBody"
    Label {
        objectName: "recordingsEmpty"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Account.authenticated ? qsTr("No recordings yet.") : qsTr("Please log in to view recordings.")
    }
}
