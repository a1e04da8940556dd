import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The listener's own stations: a filter above the rows, pull down to reload.
Item {
    id: root
    objectName: "myStationsBody"
    MyStationsSource { id: source; objectName: "myStationsSource" }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            objectName: "myStationsFilter"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: source.showsFilter && source.body !== MyStationsSource.Body.SignedOut
            placeholderText: qsTr("Filter your stations…")
            Accessible.name: qsTr("Filter your stations")
            text: source.filterText
            onTextEdited: source.filterText = text
            Keys.onEscapePressed: source.filterText = ""
        }
        ProgressBar {
            objectName: "myStationsReloading"
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            indeterminate: true
            visible: source.reloading
        }
        ListView {
            id: list
            objectName: "myStationsRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: source.body === MyStationsSource.Body.List
            clip: true
            model: source.model
            ScrollBar.vertical: ScrollBar { }
            // Pulled down past its top and let go: reload.
            onDragEnded: if (contentY < -64) source.reload()
            delegate: StationTile {
                width: list.width
                station: model.station
                contextModel: source.model
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !list.visible
        }
    }

    BusyIndicator {
        objectName: "myStationsProgress"
        anchors.centerIn: parent
        visible: source.body === MyStationsSource.Body.Progress
        running: visible
    }
    Label {
        objectName: "myStationsEmpty"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: source.message
    }
    Shortcut {
        sequence: StandardKey.Refresh
        enabled: root.visible && source.body !== MyStationsSource.Body.SignedOut
        onActivated: source.reload()
    }
}
