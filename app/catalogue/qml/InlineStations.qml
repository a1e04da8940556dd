import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The stations of a place listed inside the place tree, a page at a time ("Show more").
ColumnLayout {
    id: root
    property var place
    property var omit: []
    property int indent: 0
    // Shown when the place has no stations at all (empty: nothing is shown).
    property string emptyText

    objectName: "inlineStations"
    spacing: 0

    StationListSource {
        id: source
        kind: "byPlace"
        place: root.place
        omitPlaces: root.omit
    }
    readonly property var stationModel: source.model
    readonly property int footer: stationModel
        ? StationText.inlineFooter(stationModel.loading, stationModel.hasError, stationModel.loadingMore, stationModel.atEnd)
        : StationText.InlineFooter.None

    BusyIndicator {
        objectName: "inlineStationsProgress"
        Layout.leftMargin: root.indent
        Layout.preferredWidth: 24
        Layout.preferredHeight: 24
        visible: root.stationModel ? root.stationModel.loading : false
        running: visible
    }

    Repeater {
        model: root.stationModel
        StationTile {
            objectName: "inlineStationTile"
            Layout.fillWidth: true
            leftPadding: 12 + root.indent
            station: model.station
            contextModel: root.stationModel
            omit: root.omit
        }
    }

    Label {
        objectName: "inlineStationsEmpty"
        Layout.leftMargin: 12 + root.indent
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        visible: root.emptyText.length > 0 && root.stationModel !== null && !root.stationModel.loading
                 && !root.stationModel.hasError && root.stationModel.count === 0
        text: root.emptyText
        opacity: 0.7
    }
    Label {
        objectName: "inlineStationsError"
        Layout.leftMargin: 12 + root.indent
        Layout.fillWidth: true
        visible: root.footer === StationText.InlineFooter.Error
        wrapMode: Text.Wrap
        text: root.stationModel ? StationText.errorLine(root.stationModel.errorText) : ""
        color: Neu.error
    }
    BusyIndicator {
        Layout.leftMargin: root.indent
        Layout.preferredWidth: 24
        Layout.preferredHeight: 24
        visible: root.footer === StationText.InlineFooter.Progress
        running: visible
    }
    Button {
        objectName: "inlineShowMore"
        Layout.leftMargin: root.indent
        visible: root.footer === StationText.InlineFooter.More
        flat: true
        text: qsTr("Show more")
        onClicked: root.stationModel.loadMore()
    }
}
