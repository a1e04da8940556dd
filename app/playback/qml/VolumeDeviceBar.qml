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
        icon.source: AppIcons.source(PlaybackFormat.volumeIcon(Player.state.volume))
        text: PlaybackFormat.muteName(Player.state.volume)
        display: AbstractButton.IconOnly
        ToolTip.text: qsTr("Mute")
        ToolTip.visible: hovered
        onClicked: Player.toggleMute()
    }

    Slider {
        objectName: "volumeSlider"
        Accessible.name: qsTr("Volume")
        Layout.fillWidth: true
        from: 0
        to: 1
        value: Player.state.volume
        onMoved: Player.setVolume(value)
    }

    SleepTimerButton {}

    OutputButton {
        objectName: "outputChip"
        showName: true
    }
}
