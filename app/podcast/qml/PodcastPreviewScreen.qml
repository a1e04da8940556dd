import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A show found in the charts or the index, as its feed reads now, with its episodes and a way to
// subscribe; subscribing opens the show's own screen in its place.
Page {
    id: page
    // A Podcast.
    property var podcast

    objectName: "podcastPreviewScreen"
    title: preview.title

    PodcastPreviewModel {
        id: preview
        objectName: "podcastPreviewModel"
        podcast: page.podcast
        onNotice: (text) => Router.showMessage(text, 4000)
        onSubscribed: (show) => {
            Router.back()
            Router.push("PodcastDetailScreen", {podcast: show})
        }
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 4
            BackButton { }
            Label {
                objectName: "podcastPreviewTitle"
                Layout.fillWidth: true
                Layout.rightMargin: 12
                text: preview.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }
    }

    ListView {
        id: list
        objectName: "previewEpisodeRows"
        anchors.fill: parent
        clip: true
        model: preview.status === PodcastPreviewModel.Status.Ready ? preview.episodes : []
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        header: PodcastShowHeader {
            width: list.width
            title: preview.title
            author: preview.author
            countText: preview.episodeCountText
            description: preview.description
            imageUrl: preview.imageUrl
            action: subscribeButton
        }

        delegate: ItemDelegate {
            required property var modelData
            objectName: "previewEpisode_" + modelData.title
            width: ListView.view.width
            Accessible.name: modelData.title + (modelData.subtitle.length > 0 ? ", " + modelData.subtitle : "")
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "article"; size: 24 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: modelData.title
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.weight: Font.DemiBold
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: modelData.subtitle
                        font.pixelSize: 12
                        opacity: 0.8
                    }
                }
            }
        }

        footer: ColumnLayout {
            width: list.width
            spacing: 8
            BusyIndicator {
                objectName: "previewProgress"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                visible: preview.status === PodcastPreviewModel.Status.Loading
                running: visible
            }
            Label {
                objectName: "previewText"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: preview.status === PodcastPreviewModel.Status.Failed ? qsTr("Could not load this feed")
                    : preview.status === PodcastPreviewModel.Status.Ready && list.count === 0 ? qsTr("No episodes") : ""
            }
            OutlinedButton {
                objectName: "previewRetry"
                Layout.alignment: Qt.AlignHCenter
                visible: preview.status === PodcastPreviewModel.Status.Failed
                text: qsTr("Retry")
                onClicked: preview.retry()
            }
            Item { implicitHeight: 8 }
        }
    }

    Component {
        id: subscribeButton
        Button {
            objectName: "previewSubscribe"
            enabled: !preview.busy
            icon.source: preview.busy ? "" : AppIcons.source("add")
            text: qsTr("Subscribe")
            onClicked: preview.subscribe()
            BusyIndicator {
                objectName: "previewSubscribeProgress"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                visible: preview.busy
                running: visible
            }
        }
    }
}
