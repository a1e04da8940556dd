import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The listener's own stations: an empty state until the list can be kept on the service.
Item {
    objectName: "myStationsBody"
    Label {
        objectName: "myStationsEmpty"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Account.authenticated ? qsTr("No custom stations yet.") : qsTr("Log in to manage your custom stations.")
    }
}
