import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Wavelorn.App

// Filled (the default, also highlighted): accent with an ink outline. outlined: paper with an
// ink outline. flat: a text button in ink.
T.Button {
    id: control

    property bool outlined: false
    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme
    readonly property bool filled: !flat && !outlined
    readonly property color foreground: filled ? nt.buttonText : outlined ? nt.outlinedButtonText : nt.textButtonText

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    horizontalPadding: flat ? 12 : 20
    spacing: 6
    opacity: enabled ? 1 : 0.45

    font.pixelSize: nt.buttonTextSize
    font.weight: filled ? nt.buttonTextWeight : outlined ? nt.buttonTextWeight : nt.textButtonWeight

    icon.width: 20
    icon.height: 20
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
        implicitWidth: 64
        implicitHeight: 40
        radius: control.nt.buttonRadius
        color: control.filled ? control.nt.buttonFill : control.outlined ? control.nt.outlinedButtonFill : "transparent"
        border.width: control.flat ? 0 : control.nt.buttonOutlineWidth
        border.color: control.outlined ? control.nt.outlinedButtonOutline : control.nt.buttonOutline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.nt.tabPressedOverlay
            visible: control.down || control.checked
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.nt.tabHoverOverlay
            visible: control.hovered && !control.down
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: control.nt.inputOutline
            visible: control.visualFocus
        }
    }
}
