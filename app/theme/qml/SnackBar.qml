import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A floating message: accent, onAccent text weight 600, ink outline and hard shadow, with an
// optional action. Placement and timing belong to the owner.
NeuPanel {
    id: bar

    property string text: ""
    property string actionText: ""
    signal action()

    color: Neu.accent
    padding: 10
    implicitWidth: Math.min(560, row.implicitWidth + 2 * padding + offset)
    implicitHeight: row.implicitHeight + 2 * padding + offset

    OnAccentTheme {
        anchors.fill: parent
        color: "transparent"
        RowLayout {
            id: row
            anchors.fill: parent
            spacing: 8
            Label {
                objectName: "neuSnackBarText"
                Layout.fillWidth: true
                text: bar.text
                wrapMode: Text.Wrap
                font.weight: Neu.theme.snackBarTextWeight
                color: Neu.theme.snackBarText
            }
            Button {
                objectName: "neuSnackBarAction"
                visible: bar.actionText.length > 0
                text: bar.actionText
                flat: true
                onClicked: bar.action()
            }
        }
    }
}
