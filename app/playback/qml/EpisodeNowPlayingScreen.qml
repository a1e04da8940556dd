import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The full-screen view of the episode in the player; it closes itself when none is loaded.
OnDemandNowPlaying {
    id: screen
    objectName: "episodeNowPlayingScreen"
    readonly property var playerState: Player.state

    artwork: PlaybackFormat.itemArtwork(playerState)
    artworkKind: "episode"
    artworkSize: 200
    itemTitle: playerState.hasEpisode ? playerState.episode.title : ""
    titleLines: 3
    subtitle: playerState.hasEpisode ? playerState.podcast.title : ""
    previousTooltip: qsTr("Previous episode")
    nextTooltip: qsTr("Next episode")
    // Transcripts open from here once the transcript screen exists.
    extraAction: null

    Connections {
        target: Player
        function onStateChanged() { screen.closeIfEmpty() }
    }
    Component.onCompleted: closeIfEmpty()
    function closeIfEmpty() {
        if (!Player.state.hasEpisode && StackView.status === StackView.Active)
            Qt.callLater(Router.back)
    }
}
