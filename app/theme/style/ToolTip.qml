import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// A small ink-outlined paper label, weight 600.
T.ToolTip {
    id: control

    readonly property var nt: Neu.theme

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: 6
    padding: 6
    horizontalPadding: 10
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font.pixelSize: control.nt.labelMediumSize
        font.weight: control.nt.labelWeight
        wrapMode: Text.Wrap
        color: control.nt.textColor
    }

    background: Rectangle {
        radius: control.nt.radius
        color: control.nt.surfaceFill
        border.width: 1.5
        border.color: control.nt.surfaceOutline
    }
}
