import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The top voted stations: the whole list at once, its rows' context.
Item {
    id: root
    objectName: "topVotedList"
    TopVotedSource { id: source }

    BusyIndicator {
        objectName: "topVotedProgress"
        anchors.centerIn: parent
        visible: source.body === TopVotedSource.Body.Progress
        running: visible
    }
    Label {
        objectName: "topVotedError"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: source.body === TopVotedSource.Body.Error
        text: StationText.errorLine(source.errorText)
    }

    ProgressBar {
        objectName: "topVotedReloading"
        anchors.top: parent.top
        width: parent.width
        height: 2
        indeterminate: true
        visible: source.body === TopVotedSource.Body.List && source.reloading
    }

    ListView {
        id: list
        objectName: "topVotedRows"
        anchors.fill: parent
        anchors.topMargin: source.reloading ? 2 : 0
        visible: source.body === TopVotedSource.Body.List
        clip: true
        model: source.model
        ScrollBar.vertical: ScrollBar { }
        delegate: StationTile {
            width: list.width
            station: model.station
            contextModel: source.model
        }
    }
    Label {
        objectName: "topVotedEmpty"
        anchors.centerIn: parent
        visible: source.body === TopVotedSource.Body.List && list.count === 0
        text: source.emptyText
    }
}
