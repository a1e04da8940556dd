import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// Track accent3 when on, paper when off, outlined in ink; a paper thumb outlined in ink.
T.Switch {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 6
    spacing: 10
    opacity: enabled ? 1 : 0.45
    font.pixelSize: nt.bodyLargeSize
    font.weight: nt.bodyWeight

    // Qt 6.4 leaves Return and a screen reader's press unhandled, and lets a window shortcut take
    // Space from the button the keyboard is on.
    Keys.onShortcutOverride: (event) => event.accepted = ButtonActivation.keepsKey(event.key, control.visualFocus)
    Keys.onReturnPressed: ButtonActivation.activate(control)
    Keys.onEnterPressed: ButtonActivation.activate(control)
    Accessible.onPressAction: ButtonActivation.activate(control)

    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: 52
        implicitHeight: 30
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.nt.switchTrackOn : control.nt.switchTrackOff
        border.width: control.nt.switchTrackOutlineWidth
        border.color: control.nt.switchTrackOutline

        FocusRing {
            visible: control.visualFocus
            cornerRadius: parent.radius
            ringColor: control.nt.switchTrackOutline
        }
        Rectangle {
            readonly property real inset: control.nt.switchTrackOutlineWidth + 3
            width: parent.height - 2 * inset
            height: width
            radius: width / 2
            y: inset
            x: inset + Math.max(0, Math.min(parent.width - width - 2 * inset,
                                            control.visualPosition * (parent.width - width - 2 * inset)))
            color: control.nt.switchThumb
            border.width: control.nt.switchTrackOutlineWidth
            border.color: control.nt.switchTrackOutline
            Behavior on x {
                enabled: !control.down
                NumberAnimation { duration: 120 }
            }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.nt.textColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
