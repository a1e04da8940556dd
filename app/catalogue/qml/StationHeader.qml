import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The top of the station detail: logo, name, place, technical line, play and schedule, tags
// and description, then the heading of the similar stations.
ColumnLayout {
    id: root
    property var station
    property var context: []
    // The recording scheduler opens from here once it exists.
    property bool scheduleAvailable: false
    readonly property int mode: Player.playControl(Player.state, station.stationuuid)
    readonly property string technical: StationText.technicalLine(station)

    signal scheduleRequested()

    objectName: "stationHeader"
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        Layout.bottomMargin: 0
        spacing: 16
        StationFavicon {
            Layout.alignment: Qt.AlignTop
            url: root.station.favicon
            size: 72
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "stationDetailName"
                Layout.fillWidth: true
                text: root.station.name
                wrapMode: Text.Wrap
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            RowLayout {
                visible: root.station.isOwn
                spacing: 4
                AppIcon { name: "person"; size: 16 }
                Label {
                    objectName: "stationDetailOwn"
                    text: qsTr("Your station")
                    font.pixelSize: 12
                }
            }
            Label {
                objectName: "stationDetailPlace"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.station.placeLabel
                font.underline: true
                elide: Text.ElideRight
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        const target = Places.openFor(root.station)
                        if (target.place !== undefined)
                            Router.push("PlaceScreen", target)
                    }
                }
            }
            Label {
                objectName: "stationDetailTechnical"
                visible: root.technical.length > 0
                text: root.technical
                font.pixelSize: 12
                opacity: 0.75
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8
        Button {
            objectName: "stationDetailPlay"
            Layout.fillWidth: true
            visible: root.mode !== Player.PlayControl.Loading
            highlighted: true
            icon.source: AppIcons.source(root.mode === Player.PlayControl.Stop ? "stop" : "play")
            text: root.mode === Player.PlayControl.Stop ? qsTr("Stop") : qsTr("Play")
            onClicked: root.mode === Player.PlayControl.Stop ? Player.stop() : Player.play(root.station, root.context)
        }
        BusyIndicator {
            objectName: "stationDetailLoading"
            Accessible.name: qsTr("Loading")
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            visible: root.mode === Player.PlayControl.Loading
            running: visible
        }
        Button {
            objectName: "stationDetailSchedule"
            visible: Account.authenticated && root.scheduleAvailable
            flat: true
            text: qsTr("Schedule")
            onClicked: root.scheduleRequested()
        }
    }

    StationTagChips {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: root.station.tagList.length > 0
        tags: root.station.tagList
    }

    Label {
        objectName: "stationDetailDescription"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: text.length > 0
        text: root.station.description
        wrapMode: Text.Wrap
    }

    MenuSeparator { Layout.fillWidth: true }

    Label {
        objectName: "stationDetailMoreLikeThis"
        Layout.leftMargin: 16
        Layout.bottomMargin: 4
        text: qsTr("More like this")
        font.weight: Font.Bold
    }
}
