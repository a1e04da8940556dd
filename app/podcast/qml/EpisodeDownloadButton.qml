import QtQuick
import QtQuick.Controls
import Wavelorn.App

// An episode's own actions: mark it played or unplayed, copy its audio address. Episodes are
// never stored on the device: they always stream.
ToolButton {
    id: root
    property var episode
    property var show
    property bool completed: false

    objectName: "episodeActionsButton"
    icon.source: AppIcons.source("more")
    text: qsTr("Episode actions")
    display: AbstractButton.IconOnly
    Accessible.name: qsTr("Episode actions for %1").arg(root.episode ? root.episode.title : "")
    ToolTip.text: text
    ToolTip.visible: hovered
    onClicked: menu.open()

    EpisodeActions {
        id: actions
        onNotice: (text) => Router.showMessage(text, 4000)
    }

    Menu {
        id: menu
        objectName: "episodeActionsMenu"
        MenuItem {
            objectName: "episodeMarkPlayed"
            visible: actions.canMark && !root.completed
            height: visible ? implicitHeight : 0
            text: qsTr("Mark as played")
            onTriggered: actions.markPlayed(root.episode, root.show)
        }
        MenuItem {
            objectName: "episodeMarkUnplayed"
            visible: actions.canMark && root.completed
            height: visible ? implicitHeight : 0
            text: qsTr("Mark as unplayed")
            onTriggered: actions.markUnplayed(root.episode, root.show)
        }
        MenuItem {
            objectName: "episodeCopyLink"
            text: qsTr("Copy audio link")
            onTriggered: actions.copyAudioLink(root.episode)
        }
    }
}
