import QtQuick
import QtQuick.Controls
import Wavelorn.App

// Opens the speaker picker; shows where audio plays. Only while casting is offered.
ToolButton {
    id: button
    property bool showName: false
    objectName: "outputButton"
    visible: Speakers.available
    icon.source: AppIcons.source(Speakers.outputIcon)
    text: Speakers.activeName
    display: showName ? AbstractButton.TextBesideIcon : AbstractButton.IconOnly
    Accessible.name: qsTr("Play on %1").arg(Speakers.activeName)
    ToolTip.text: Accessible.name
    ToolTip.visible: hovered
    onClicked: picker.open()

    SpeakerPicker {
        id: picker
        parent: Overlay.overlay
    }
}
