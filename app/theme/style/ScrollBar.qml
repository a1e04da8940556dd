import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// A slim ink handle that shows while scrolling or hovered.
T.ScrollBar {
    id: control

    readonly property var nt: Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 2
    visible: control.policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: control.interactive ? 8 : 4
        implicitHeight: control.interactive ? 8 : 4
        radius: width / 2
        color: control.pressed ? control.nt.textColor : Neu.alpha(control.nt.textColor, 150)
        opacity: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0) ? 1 : 0

        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
}
