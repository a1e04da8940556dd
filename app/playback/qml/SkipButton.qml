import QtQuick
import QtQuick.Controls
import Wavelorn.App

// Jumps by a number of seconds; disabled without an action.
ToolButton {
    id: control
    property int seconds: 30
    property bool forward: false
    property bool hasAction: true
    property real size: 24
    signal activated()

    enabled: hasAction
    icon.source: AppIcons.source(PlaybackFormat.skipIcon(seconds, forward))
    icon.width: size
    icon.height: size
    text: PlaybackFormat.skipText(seconds)
    display: AbstractButton.TextBesideIcon
    ToolTip.text: PlaybackFormat.skipTooltip(seconds, forward)
    ToolTip.visible: hovered
    Accessible.name: ToolTip.text
    onClicked: activated()
}
