import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The playback speed and its menu; absent while a speaker is the output.
ToolButton {
    id: control
    objectName: "speedControl"
    visible: !Speakers.onSpeaker
    icon.source: AppIcons.source("speed")
    text: PlaybackFormat.speedLabel(Player.state.speed)
    Accessible.name: PlaybackFormat.speedControlName(Player.state.speed)
    ToolTip.text: qsTr("Playback speed")
    ToolTip.visible: hovered
    onClicked: speedMenu.open()

    Menu {
        id: speedMenu
        objectName: "speedMenu"
    }
    // A Repeater inside a Menu makes no menu items: they are handed to the menu one by one.
    Instantiator {
        model: PlaybackFormat.speeds()
        delegate: MenuItem {
            objectName: "speedItem_" + modelData
            text: PlaybackFormat.speedLabel(modelData)
            Accessible.name: PlaybackFormat.speedName(modelData)
            checkable: true
            checked: Math.abs(Player.state.speed - modelData) < 0.001
            onTriggered: Player.setSpeed(modelData)
        }
        onObjectAdded: (index, object) => speedMenu.insertItem(index, object)
        onObjectRemoved: (index, object) => speedMenu.removeItem(object)
    }
}
