import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The app bar's way back to the previous page.
ToolButton {
    objectName: "backButton"
    icon.source: AppIcons.source("back")
    text: qsTr("Back")
    display: AbstractButton.IconOnly
    ToolTip.text: text
    ToolTip.visible: hovered
    onClicked: Router.back()
}
