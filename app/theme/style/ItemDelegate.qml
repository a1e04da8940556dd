import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Wavelorn.App

// A list row: ink text and icons, title weight 600; hover and press overlays in ink.
T.ItemDelegate {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 12
    verticalPadding: 10
    spacing: 12
    opacity: enabled ? 1 : 0.45
    font.pixelSize: nt.listTitleSize
    font.weight: nt.listTitleWeight

    icon.width: 24
    icon.height: 24
    icon.color: nt.listIcon
    // Rows are Tab stops too (Qt's default leaves them to a list's own keys, which most of ours
    // do not have).
    focusPolicy: Qt.StrongFocus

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
        alignment: control.display === IconLabel.IconOnly || control.display === IconLabel.TextUnderIcon ? Qt.AlignCenter : Qt.AlignLeft
        icon: control.icon
        text: control.text
        font: control.font
        color: control.nt.listText
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 48
        color: control.down ? control.nt.tabPressedOverlay
             : control.highlighted || control.hovered || control.visualFocus ? control.nt.tabHoverOverlay
             : "transparent"

        // Inside: rows stand edge to edge in clipped lists.
        FocusRing {
            visible: control.visualFocus
            inset: 2
            cornerRadius: control.nt.radius
            ringColor: control.nt.listText
        }
    }
}
