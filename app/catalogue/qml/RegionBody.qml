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
        id: level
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
        visible: level.body === "loading"
        running: visible
    }
    Label {
        objectName: "regionError"
        Layout.leftMargin: 12 + root.indent
        Layout.fillWidth: true
        visible: level.body === "error"
        wrapMode: Text.Wrap
        text: StationText.errorLine(level.errorText)
        color: Neu.error
    }
    Loader {
        Layout.fillWidth: true
        active: level.body === "tree"
        visible: active
        sourceComponent: PlaceLevelRows {
            level: level
            indent: root.indent
        }
    }
    Loader {
        Layout.fillWidth: true
        active: level.body === "flat"
        visible: active
        sourceComponent: InlineStations {
            place: root.place
            omit: level.levelTrail
            indent: root.indent
        }
    }
}
