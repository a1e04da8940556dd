import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// Three ink squares taking turns in accent.
T.BusyIndicator {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme
    property int step: 0

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    padding: 4

    contentItem: Item {
        implicitWidth: 40
        implicitHeight: 40
        visible: control.running
        Row {
            anchors.centerIn: parent
            spacing: Math.max(2, parent.width / 12)
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    width: Math.max(4, control.contentItem.width / 5)
                    height: width
                    radius: 2
                    color: index === control.step ? control.nt.buttonFill : control.nt.textColor
                    border.width: 1.5
                    border.color: control.nt.textColor
                }
            }
        }
        Timer {
            interval: 220
            repeat: true
            running: control.running && control.visible
            onTriggered: control.step = (control.step + 1) % 3
        }
    }
}
