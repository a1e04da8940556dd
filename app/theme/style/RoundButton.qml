import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Wavelorn.App

// The floating button: accent, ink outline, corners radiusLarge. flat: a bare ink icon.
T.RoundButton {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme
    readonly property color foreground: flat ? nt.iconButtonColor : nt.fabIcon

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    spacing: 6
    radius: nt.fabRadius
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 22
    font.weight: nt.buttonTextWeight

    icon.width: 24
    icon.height: 24
    icon.color: foreground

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
        color: control.foreground
    }

    background: Rectangle {
        implicitWidth: 56
        implicitHeight: 56
        radius: control.radius
        color: control.flat ? "transparent" : control.nt.fabFill
        border.width: control.flat ? 0 : control.nt.outlineWidth
        border.color: control.nt.fabOutline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.down ? control.nt.tabPressedOverlay : control.nt.tabHoverOverlay
            visible: control.down || control.hovered
        }
        FocusRing {
            visible: control.visualFocus
            cornerRadius: control.radius
            ringColor: control.nt.iconButtonColor
        }
    }
}
