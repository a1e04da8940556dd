import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A paged station list: rows load lazily, the next page is asked for near the end, and the
// footer shows progress, a retry after a failed page, or the empty text.
ListView {
    id: list
    property var stationModel: null
    property string emptyText: qsTr("No stations found")
    property var omit: null
    readonly property bool firstLoading: stationModel ? stationModel.loading : true
    readonly property int footerKind: stationModel
        ? StationText.pagedFooter(count, stationModel.hasError, stationModel.atEnd, stationModel.loadingMore)
        : StationText.PagedFooter.Progress
    readonly property string centredText: stationModel
        ? StationText.pagedEmptyText(count, stationModel.loading, stationModel.errorText, emptyText) : ""

    objectName: "stationPagedList"
    clip: true
    model: stationModel
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    delegate: StationTile {
        width: list.width
        station: model.station
        contextModel: list.stationModel
        omit: list.omit
    }

    onContentYChanged: {
        if (stationModel && StationText.nearEnd(contentY - originY, height, contentHeight))
            stationModel.loadMore()
    }

    footer: ColumnLayout {
        width: list.width
        spacing: 8

        BusyIndicator {
            objectName: "pagedListProgress"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            visible: list.firstLoading || list.footerKind === StationText.PagedFooter.Progress
            running: visible
        }
        Button {
            objectName: "pagedListRetry"
            Layout.alignment: Qt.AlignHCenter
            visible: !list.firstLoading && list.footerKind === StationText.PagedFooter.Retry
            flat: true
            text: qsTr("Retry loading more")
            onClicked: list.stationModel.loadMore()
        }
        Label {
            objectName: "pagedListEmpty"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: list.centredText
        }
        Item { implicitHeight: 8 }
    }
}
