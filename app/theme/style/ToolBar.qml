import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// The app bar: accent, its content in onAccent, an ink line along the bottom, no elevation.
T.ToolBar {
    id: control

    readonly property var nt: Neu.theme
    NeuSurface.onAccent: true

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4 + nt.appBarOutlineWidth
    font.pixelSize: nt.appBarTitleSize
    font.weight: nt.appBarTitleWeight

    background: Rectangle {
        implicitHeight: 56
        color: control.nt.appBarBackground

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: control.nt.appBarOutlineWidth
            color: control.nt.appBarOutline
        }
    }
}
