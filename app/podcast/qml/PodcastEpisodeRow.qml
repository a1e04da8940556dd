import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One episode of a show: what state it is in, its title, date and length, how far the listener
// got, and its actions. A tap plays it.
ItemDelegate {
    id: root
    property var episode
    property var show
    property string title
    property string subtitle
    // "equaliser", "check" or "play-circle"
    property string leadingIcon: "play-circle"
    // -1 for no bar
    property real progress: -1
    property bool completed: false
    property bool current: false

    objectName: "episodeRow_" + title
    topPadding: 6
    bottomPadding: 6
    Accessible.name: title + (subtitle.length > 0 ? ", " + subtitle : "")
                     + (current ? ", " + qsTr("playing") : completed ? ", " + qsTr("played") : "")

    contentItem: RowLayout {
        spacing: 12
        AppIcon {
            objectName: "episodeLeadingIcon"
            Layout.alignment: Qt.AlignVCenter
            name: root.leadingIcon
            size: 24
            color: root.leadingIcon === "check" ? "#2e9d4a" : (NeuSurface.onAccent ? Neu.accentTheme : Neu.theme).iconButtonColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.subtitle
                font.pixelSize: 12
                opacity: 0.8
            }
            ProgressBar {
                objectName: "episodeProgress"
                Layout.fillWidth: true
                Layout.preferredHeight: 3
                visible: root.progress >= 0
                value: Math.max(0, root.progress)
            }
        }
        EpisodeDownloadButton {
            episode: root.episode
            show: root.show
            completed: root.completed
        }
    }
}
