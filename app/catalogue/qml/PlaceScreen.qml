import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A country, region or city of the catalogue: the tree of its children, or straight its
// stations when drilling down would tell nothing.
Page {
    id: root
    property var place
    property string title
    // Names of the enclosing places, nearest first.
    property var trail: []
    // The route this screen was opened by, if any.
    property string routeName

    objectName: "placeScreen"

    PlaceLevelModel {
        id: level
        place: root.place
        title: root.title
        trail: root.trail
    }

    header: ScreenBar {
        visible: level.body !== "flat"
        title: level.screenTitle
        subtitle: level.subtitle
    }

    BusyIndicator {
        objectName: "placeProgress"
        anchors.centerIn: parent
        visible: level.body === "loading"
        running: visible
    }
    Label {
        objectName: "placeError"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: level.body === "error"
        text: StationText.errorLine(level.errorText)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: level.body === "tree"

        Flickable {
            id: flick
            objectName: "placeTree"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: rows.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Loader {
                id: rows
                width: flick.width
                active: level.body === "tree"
                sourceComponent: PlaceLevelRows { level: level }
            }
        }
        PlayerBar {
            Layout.fillWidth: true
        }
    }

    Loader {
        objectName: "placeFlat"
        anchors.fill: parent
        active: level.body === "flat"
        sourceComponent: StationCollectionScreen {
            title: level.flat.title
            subtitle: level.flat.subtitle
            omit: level.flat.omit
            listKind: level.flat.listKind
            listPlace: level.flat.listPlace
        }
    }
}
