import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A sheet to choose a station: the listener's own stations, then the top voted ones. pick()
// opens it; the choice comes back through chosen(station), a dismissal through dismissed().
Drawer {
    id: root
    property bool choosing: false

    signal chosen(var station)
    signal dismissed()

    function pick() {
        choosing = true
        open()
    }
    function choose(station) {
        choosing = false
        chosen(station)
        close()
    }

    objectName: "stationPickerSheet"
    accessibleName: qsTr("Choose a station")
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.7 : 0
    onClosed: {
        if (choosing) {
            choosing = false
            dismissed()
        }
    }

    StationPickerModel { id: picker }

    component PickerRow: ItemDelegate {
        id: row
        property var station
        objectName: "stationPickerRow"
        // Drawn by the content below.
        text: station ? station.name : ""
        Accessible.name: station ? StationText.rowName(station, station.placeLabel) : ""
        width: ListView.view ? ListView.view.width : implicitWidth
        onClicked: root.choose(station)
        contentItem: RowLayout {
            spacing: 12
            StationFavicon { url: row.station.favicon; size: 40 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: row.station.name
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Label {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: row.station.placeLabel
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    opacity: 0.75
                    Accessible.ignored: true
                }
            }
        }
    }

    component SectionHeading: Label {
        leftPadding: 16
        topPadding: 12
        bottomPadding: 4
        font.weight: Font.Bold
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: column.implicitHeight
        ScrollBar.vertical: ScrollBar { }
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0
            SectionHeading {
                objectName: "pickerMyStations"
                visible: picker.own.count > 0
                text: qsTr("My Stations")
            }
            Repeater {
                model: picker.own
                PickerRow { Layout.fillWidth: true; station: model.station }
            }
            SectionHeading {
                objectName: "pickerTopVoted"
                visible: picker.topVoted.count > 0
                text: qsTr("Top Voted")
            }
            Repeater {
                model: picker.topVoted
                PickerRow { Layout.fillWidth: true; station: model.station }
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: picker.loading && picker.own.count === 0
                running: visible
            }
        }
    }
    Label {
        objectName: "pickerEmpty"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: picker.empty
        text: qsTr("No stations available — check your connection.")
    }
}
