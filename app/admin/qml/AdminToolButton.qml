import QtQuick
import QtQuick.Controls
import Wavelorn.App

// An icon button of an admin app bar, with its name as tooltip.
ToolButton {
    property string iconName
    icon.source: AppIcons.source(iconName)
    display: AbstractButton.IconOnly
    ToolTip.text: text
    ToolTip.visible: hovered
}
