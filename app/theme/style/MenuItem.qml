import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Wavelorn.App

// A menu entry: ink text weight 600; a check mark when checked, a chevron for a submenu.
T.MenuItem {
    id: control

    readonly property var nt: Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 8
    horizontalPadding: 14
    spacing: 8
    opacity: enabled ? 1 : 0.45
    font.pixelSize: nt.bodyLargeSize
    font.weight: nt.labelWeight

    icon.width: 22
    icon.height: 22
    icon.color: nt.listIcon

    // Qt 6.4 leaves Return and a screen reader's press unhandled, and lets a window shortcut take
    // Space from the button the keyboard is on.
    Keys.onShortcutOverride: (event) => event.accepted = ButtonActivation.keepsKey(event.key, control.visualFocus)
    Keys.onReturnPressed: ButtonActivation.activate(control)
    Keys.onEnterPressed: ButtonActivation.activate(control)
    Accessible.onPressAction: ButtonActivation.activate(control)

    contentItem: IconLabel {
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        alignment: Qt.AlignLeft
        icon: control.icon
        text: control.text
        font: control.font
        color: control.nt.listText
    }

    indicator: Item {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        visible: control.checkable
        AppIcon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 18
            color: control.nt.listText
        }
    }

    arrow: AppIcon {
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.subMenu
        name: control.mirrored ? "chevron-left" : "chevron-right"
        size: 18
        color: control.nt.listText
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        color: control.down ? control.nt.tabPressedOverlay
             : control.highlighted ? control.nt.tabHoverOverlay : "transparent"
    }
}
