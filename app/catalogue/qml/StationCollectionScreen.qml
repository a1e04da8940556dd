import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A flat, paged list of stations under a title: a tag, a country by name, or a place.
Page {
    id: root
    property string subtitle
    // Place names the rows' second lines leave out; null shows each station's country.
    property var omit: null
    // The list: "byTag", "byCountry" (listKey) or "byPlace" (listPlace).
    property string listKind
    property string listKey
    property var listPlace

    objectName: "stationCollectionScreen"

    StationListSource {
        id: source
        kind: root.listKind
        key: root.listKey
        place: root.listPlace
    }

    header: ScreenBar {
        title: root.title
        subtitle: root.subtitle
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        StationPagedList {
            objectName: "collectionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            stationModel: source.model
            omit: root.omit
        }
        PlayerBar {
            Layout.fillWidth: true
        }
    }
}
