import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The home screen's body while its search field is open.
Item {
    id: root
    StationSearchSource { id: search }

    Label {
        objectName: "searchPrompt"
        anchors.centerIn: parent
        visible: !search.hasQuery
        text: qsTr("Type to search stations")
    }

    StationPagedList {
        objectName: "searchResultsList"
        anchors.fill: parent
        visible: search.hasQuery
        stationModel: search.model
    }
}
