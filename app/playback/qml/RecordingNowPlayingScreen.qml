import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The full-screen view of the recording in the player; it closes itself when none is loaded.
OnDemandNowPlaying {
    id: screen
    objectName: "recordingNowPlayingScreen"
    readonly property var playerState: Player.state

    artwork: ""
    artworkKind: "recording"
    artworkSize: 176
    itemTitle: PlaybackFormat.itemTitle(playerState)
    titleLines: 2
    subtitle: playerState.hasRecording ? PlaybackFormat.itemSubtitle(playerState) : ""
    extraLine: PlaybackFormat.recordingDetails(playerState)
    previousTooltip: qsTr("Previous recording")
    nextTooltip: qsTr("Next recording")

    Connections {
        target: Player
        function onStateChanged() { screen.closeIfEmpty() }
    }
    Component.onCompleted: closeIfEmpty()
    function closeIfEmpty() {
        if (!Player.state.hasRecording && StackView.status === StackView.Active)
            Qt.callLater(Router.back)
    }
}
