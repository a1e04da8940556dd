import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Wavelorn.App

// Icon and text buttons of bars and rows: ink (onAccent on an accent bar), bold.
T.ToolButton {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 6
    spacing: 6
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 18
    font.weight: nt.textButtonWeight

    icon.width: 24
    icon.height: 24
    icon.color: nt.iconButtonColor

    // Qt 6.4 leaves Return and a screen reader's press unhandled, and lets a window shortcut take
    // Space from the button the keyboard is on.
    Keys.onShortcutOverride: (event) => event.accepted = ButtonActivation.keepsKey(event.key, control.visualFocus)
    Keys.onReturnPressed: ButtonActivation.activate(control)
    Keys.onEnterPressed: ButtonActivation.activate(control)
    Accessible.onPressAction: ButtonActivation.activate(control)

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.nt.iconButtonColor
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: control.nt.radius
        color: control.down || control.checked ? control.nt.tabPressedOverlay
             : control.hovered ? control.nt.tabHoverOverlay : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: control.nt.iconButtonColor
    }
}
