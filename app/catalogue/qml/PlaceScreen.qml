import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A country, region or city of the catalogue: the tree of its children, or straight its
// stations when drilling down would tell nothing.
Page {
    id: root
    property var place
    // Names of the enclosing places, nearest first.
    property var trail: []
    // The route this screen was opened by, if any.
    property string routeName

    objectName: "placeScreen"

    PlaceLevelModel {
        id: levelModel
        place: root.place
        title: root.title
        trail: root.trail
    }

    header: ScreenBar {
        visible: levelModel.body !== PlaceLevelModel.Body.Flat
        title: levelModel.screenTitle
        subtitle: levelModel.subtitle
    }

    BusyIndicator {
        objectName: "placeProgress"
        anchors.centerIn: parent
        visible: levelModel.body === PlaceLevelModel.Body.Loading
        running: visible
    }
    Label {
        objectName: "placeError"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: levelModel.body === PlaceLevelModel.Body.Error
        text: StationText.errorLine(levelModel.errorText)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: levelModel.body === PlaceLevelModel.Body.Tree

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
                active: levelModel.body === PlaceLevelModel.Body.Tree
                sourceComponent: PlaceLevelRows { level: levelModel }
            }
        }
        PlayerBar {
            Layout.fillWidth: true
        }
    }

    Loader {
        objectName: "placeFlat"
        anchors.fill: parent
        active: levelModel.body === PlaceLevelModel.Body.Flat
        sourceComponent: StationCollectionScreen {
            title: levelModel.flat.title
            subtitle: levelModel.flat.subtitle
            omit: levelModel.flat.omit
            listKind: levelModel.flat.listKind
            listPlace: levelModel.flat.listPlace
        }
    }
}
