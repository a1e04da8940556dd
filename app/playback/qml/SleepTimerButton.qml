import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The volume bar's way to the sleep timer: the time left (or "ep") beside the symbol.
ToolButton {
    id: button
    objectName: "sleepTimerButton"
    icon.source: AppIcons.source("timer")
    text: sleep.active ? sleep.remainingText : qsTr("Sleep timer")
    display: sleep.active ? AbstractButton.TextBesideIcon : AbstractButton.IconOnly
    highlighted: sleep.active
    Accessible.name: sleep.heading
    ToolTip.text: sleep.heading
    ToolTip.visible: hovered
    onClicked: sheet.open()

    SleepTimerModel { id: sleep; ticking: button.visible }
    SleepTimerSheet { id: sheet; parent: Overlay.overlay }
}
