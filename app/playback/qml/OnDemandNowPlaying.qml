import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The full-screen view of an episode or a recording; the screens that wrap it pass their texts.
Page {
    id: page
    objectName: "onDemandNowPlaying"
    property string artwork: ""
    // "episode" or "recording": what the artwork falls back to.
    property string artworkKind: "episode"
    property int artworkSize: 200
    property string itemTitle: ""
    property int titleLines: 2
    property string subtitle: ""
    property string extraLine: ""
    property Component extraAction: null
    property string previousTooltip: qsTr("Previous")
    property string nextTooltip: qsTr("Next")

    title: qsTr("Now Playing")

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { }
            Label { text: page.title; font.pixelSize: 20; font.weight: Font.ExtraBold; Layout.fillWidth: true }
            Loader { sourceComponent: page.extraAction }
            ToolButton {
                objectName: "onDemandClose"
                icon.source: AppIcons.source("close")
                text: qsTr("Stop")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: Player.stop()
            }
        }
    }

    ColumnLayout {
        anchors { fill: parent; margins: 16 }
        spacing: 12

        ItemArtwork {
            objectName: "onDemandArtwork"
            Layout.alignment: Qt.AlignHCenter
            url: page.artwork
            kind: page.artworkKind
            size: page.artworkSize
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.itemTitle
            wrapMode: Text.Wrap
            maximumLineCount: page.titleLines
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; visible: text.length > 0; text: page.subtitle }
        Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; visible: text.length > 0; text: page.extraLine; font.pixelSize: 13 }
        ScrubBar { Layout.fillWidth: true }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            ToolButton {
                objectName: "onDemandPrevious"
                icon.source: AppIcons.source("previous")
                text: page.previousTooltip
                display: AbstractButton.IconOnly
                enabled: Player.canSkip
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: Player.skipToPrevious()
            }
            SkipButton { objectName: "onDemandBack"; seconds: 30; forward: false; onActivated: Player.seekBy(-30) }
            PlayPauseButton {
                size: 56
                prominent: true
                playing: Player.playing
                loading: Player.loading
                onPressed: Player.playing ? Player.pause() : Player.resume()
            }
            SkipButton { objectName: "onDemandForward"; seconds: 30; forward: true; onActivated: Player.seekBy(30) }
            ToolButton {
                objectName: "onDemandNext"
                icon.source: AppIcons.source("next")
                text: page.nextTooltip
                display: AbstractButton.IconOnly
                enabled: Player.canSkip
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: Player.skipToNext()
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            SpeedControl { }
            VolumeDeviceBar { Layout.preferredWidth: 240 }
        }
        Item { Layout.fillHeight: true }
    }
}
