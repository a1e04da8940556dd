import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One show: its header and subscription, then its episodes; a tap on an episode plays it.
Page {
    id: page
    // A Podcast.
    property var podcast

    objectName: "podcastDetailScreen"
    title: detail.title

    PodcastDetailModel {
        id: detail
        objectName: "podcastDetailModel"
        podcast: page.podcast
        onNotice: (text) => Router.showMessage(text, 4000)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 4
            BackButton { }
            Label {
                objectName: "podcastDetailTitle"
                Layout.fillWidth: true
                Layout.rightMargin: 12
                text: detail.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "episodeRows"
            readonly property var episodes: detail.episodes
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: episodes
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            onContentYChanged: {
                if (episodes && StationText.nearEnd(contentY - originY, height, contentHeight))
                    episodes.loadMore()
            }

            header: PodcastShowHeader {
                width: list.width
                title: detail.title
                author: detail.author
                countText: detail.episodeCountText
                description: detail.description
                imageUrl: detail.imageUrl
                action: detail.signedIn ? subscribeButton : null
            }

            delegate: PodcastEpisodeRow {
                required property int index
                required episode
                required title
                required subtitle
                required leadingIcon
                required progress
                required completed
                required current
                width: ListView.view.width
                show: page.podcast
                onClicked: detail.play(index)
            }

            footer: ColumnLayout {
                readonly property var episodes: list.episodes
                width: list.width
                spacing: 8
                BusyIndicator {
                    objectName: "episodeListProgress"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    visible: !!parent.episodes && (parent.episodes.loading || parent.episodes.loadingMore
                                                    || (!parent.episodes.atEnd && !parent.episodes.hasError))
                    running: visible
                }
                Label {
                    objectName: "episodeListText"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: parent.episodes ? StationText.pagedEmptyText(list.count, parent.episodes.loading,
                                                                       parent.episodes.errorText, qsTr("No episodes"))
                                          : ""
                }
                Button {
                    objectName: "episodeListRetry"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !!parent.episodes && parent.episodes.hasError
                    flat: true
                    text: qsTr("Retry")
                    onClicked: parent.episodes.retry()
                }
                Item { implicitHeight: 8 }
            }
        }

        PlayerBar {
            Layout.fillWidth: true
        }
    }

    Component {
        id: subscribeButton
        Button {
            objectName: "podcastSubscribe"
            outlined: true
            enabled: !detail.subscriptionBusy
            icon.source: AppIcons.source(detail.subscribed ? "check" : "add")
            text: detail.subscribed ? qsTr("Subscribed") : qsTr("Subscribe")
            onClicked: detail.toggleSubscription()
        }
    }
}
