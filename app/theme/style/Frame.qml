import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// A card: paper outlined in ink with the hard ink shadow.
T.Frame {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 12
    rightInset: nt.shadowOffset
    bottomInset: nt.shadowOffset
    rightPadding: padding + nt.shadowOffset
    bottomPadding: padding + nt.shadowOffset

    background: Item {
        Rectangle {
            x: control.nt.shadowOffset
            y: control.nt.shadowOffset
            width: parent.width
            height: parent.height
            radius: control.nt.surfaceRadius
            color: control.nt.panelShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: control.nt.surfaceRadius
            color: control.nt.surfaceFill
            border.width: control.nt.surfaceOutlineWidth
            border.color: control.nt.surfaceOutline
        }
    }
}
