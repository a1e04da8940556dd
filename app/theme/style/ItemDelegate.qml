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
    }
}
