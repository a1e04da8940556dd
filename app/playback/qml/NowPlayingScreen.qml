import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The full-screen view of the live station; it closes itself when nothing is loaded.
Page {
    id: page
    objectName: "nowPlayingScreen"
    readonly property var station: Player.state.station
    readonly property bool seekable: Player.state.rewindShown

    title: qsTr("Now Playing")
    // Not the column's own width, which follows the page's.
    contentWidth: 320

    Connections {
        target: Player
        function onStateChanged() { page.closeIfEmpty() }
    }
    Component.onCompleted: closeIfEmpty()
    function closeIfEmpty() {
        if (!Player.hasStation && StackView.status === StackView.Active)
            Qt.callLater(Router.back)
    }

    OwnStation {
        id: own
        objectName: "nowPlayingOwnStation"
        stationuuid: Player.hasStation ? page.station.stationuuid : ""
        onFailed: (message) => Router.showMessage(message, 4000)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { objectName: "nowPlayingBack" }
            Label {
                text: page.title
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "nowPlayingStar"
                visible: Account.authenticated && Player.hasStation
                enabled: !own.busy
                icon.source: AppIcons.source(own.exists ? "star-filled" : "star")
                text: own.exists ? qsTr("Remove from My Stations") : qsTr("Add to My Stations")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: own.toggle(page.station)
            }
            ToolButton {
                objectName: "nowPlayingClose"
                icon.source: AppIcons.source("close")
                text: qsTr("Stop")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: Player.stop()
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        visible: Player.hasStation

        ColumnLayout {
            width: parent.width
            spacing: 12

            StationFavicon {
                objectName: "nowPlayingFavicon"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                url: page.station.favicon
                size: 160
                TapHandler { onTapped: page.openDetail() }
            }
            Label {
                objectName: "nowPlayingName"
                Layout.fillWidth: true
                Layout.margins: 16
                horizontalAlignment: Text.AlignHCenter
                text: page.station.name
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 22
                font.weight: Font.Bold
                TapHandler { onTapped: page.openDetail() }
            }
            Label {
                objectName: "nowPlayingStreamTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                visible: text.length > 0
                text: Player.state.streamTitle
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "nowPlayingPlace"
                Layout.alignment: Qt.AlignHCenter
                visible: text.length > 0
                text: page.station.placeLabel
                font.underline: true
                TapHandler { onTapped: Places.openFor(page.station) }
            }
            Label {
                objectName: "nowPlayingTechnical"
                Layout.alignment: Qt.AlignHCenter
                visible: text.length > 0
                text: PlaybackFormat.technicalLine(page.station)
                font.pixelSize: 13
            }
            StationTagChips {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                tags: page.station.tagList
            }
            DvrTimeline {
                objectName: "nowPlayingDvr"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: page.seekable
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                NowPlayingTransport {
                    anchors.verticalCenter: parent.verticalCenter
                    seekable: page.seekable
                }
                RecordButton {
                    anchors.verticalCenter: parent.verticalCenter
                    station: page.station
                }
            }
            VolumeDeviceBar {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
            }
        }
    }

    function openDetail() {
        Router.push("StationDetailScreen", { station: page.station, context: Player.stationContext })
    }
}
