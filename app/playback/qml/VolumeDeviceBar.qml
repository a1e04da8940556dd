import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Mute, volume and (with casting) the output chip.
RowLayout {
    id: bar
    spacing: 4

    ToolButton {
        objectName: "muteButton"
        icon.name: PlaybackFormat.volumeIcon(Player.state.volume)
        text: Player.state.volume <= 0 ? "🔇" : "🔊"
        display: AbstractButton.TextOnly
        ToolTip.text: qsTr("Mute")
        ToolTip.visible: hovered
        onClicked: Player.toggleMute()
    }

    Slider {
        objectName: "volumeSlider"
        Layout.fillWidth: true
        from: 0
        to: 1
        value: Player.state.volume
        onMoved: Player.setVolume(value)
    }
}
