import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// An expanded region inside the place tree: its cities, or its stations when it has too few.
ColumnLayout {
    id: root
    property var place
    property string title
    property var trail: []
    property int indent: 0

    objectName: "regionBody"
    spacing: 0

    PlaceLevelModel {
        id: levelModel
        nested: true
        place: root.place
        title: root.title
        trail: root.trail
    }

    BusyIndicator {
        objectName: "regionProgress"
        Layout.leftMargin: root.indent
        Layout.preferredWidth: 24
        Layout.preferredHeight: 24
        visible: levelModel.body === PlaceLevelModel.Body.Loading
        running: visible
    }
    Label {
        objectName: "regionError"
        Layout.leftMargin: 12 + root.indent
        Layout.fillWidth: true
        visible: levelModel.body === PlaceLevelModel.Body.Error
        wrapMode: Text.Wrap
        text: StationText.errorLine(levelModel.errorText)
        color: Neu.error
    }
    Loader {
        Layout.fillWidth: true
        active: levelModel.body === PlaceLevelModel.Body.Tree
        visible: active
        sourceComponent: PlaceLevelRows {
            level: levelModel
            indent: root.indent
        }
    }
    Loader {
        Layout.fillWidth: true
        active: levelModel.body === PlaceLevelModel.Body.Flat
        visible: active
        sourceComponent: InlineStations {
            place: root.place
            omit: levelModel.levelTrail
            indent: root.indent
        }
    }
}
