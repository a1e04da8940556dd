import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Wavelorn.App

// Labels in ink, selected weight 800. The selected tab is paper outlined in ink on its top and
// sides with rounded top corners, open at the bottom onto the content.
T.TabButton {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 10
    horizontalPadding: 18
    spacing: 6
    opacity: enabled ? 1 : 0.45
    font.pixelSize: nt.tabLabelSize
    font.weight: checked ? nt.tabSelectedWeight : nt.tabWeight

    icon.width: 20
    icon.height: 20
    icon.color: nt.tabLabel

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
        color: control.nt.tabLabel
    }

    background: Item {
        implicitHeight: 44
        clip: true

        Rectangle {
            objectName: "selectedTab"
            visible: control.checked
            width: parent.width
            height: parent.height + radius + control.nt.outlineWidth
            radius: control.nt.tabSelectedRadius
            color: control.nt.tabSelectedFill
            border.width: control.nt.outlineWidth
            border.color: control.nt.tabSelectedOutline
        }
        Rectangle {
            visible: !control.checked && (control.hovered || control.down)
            anchors.fill: parent
            anchors.bottomMargin: control.nt.outlineWidth
            radius: control.nt.radius
            color: control.down ? control.nt.tabPressedOverlay : control.nt.tabHoverOverlay
        }
        FocusRing {
            visible: control.visualFocus
            inset: 4
            cornerRadius: control.nt.radius
            ringColor: control.nt.tabLabel
        }
    }
}
