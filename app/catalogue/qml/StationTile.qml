import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One station in any list: logo, name, place and the play/stop control. A tap opens the detail.
ItemDelegate {
    id: root
    property var station
    // The list this row stands in: the play context. A model with stations() gives it as
    // loaded when the row is used.
    property var context: []
    property var contextModel: null
    // Place names the second line leaves out; null shows the country instead.
    property var omit: null
    readonly property string subtitleText: station ? StationText.rowSubtitle(station, omit || [], omit !== null) : ""

    objectName: "stationTile"
    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: 12
    rightPadding: 4
    function currentContext() { return contextModel ? contextModel.stations() : context }
    onClicked: Router.push("StationDetailScreen", {station: root.station, context: root.currentContext()})
    // Read as one item; its play control is named on its own.
    Accessible.name: root.station ? StationText.rowName(root.station, root.subtitleText) : ""

    contentItem: RowLayout {
        spacing: 12

        StationFavicon {
            url: root.station ? root.station.favicon : ""
            size: 40
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "stationTileName"
                    Layout.fillWidth: true
                    text: root.station ? root.station.name : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                AppIcon {
                    objectName: "stationTileOwn"
                    visible: root.station ? root.station.isOwn : false
                    name: "person"
                    size: 16
                    ToolTip.text: qsTr("Your station")
                    ToolTip.visible: ownHover.hovered
                    HoverHandler { id: ownHover }
                }
            }
            Label {
                objectName: "stationTileSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.subtitleText
                elide: Text.ElideRight
                font.pixelSize: 12
                opacity: 0.75
                Accessible.ignored: true
            }
        }

        StationPlayControl {
            station: root.station
            contextOwner: root
        }
    }
}
