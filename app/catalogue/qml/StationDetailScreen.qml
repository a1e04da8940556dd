import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One station: its header, then the stations like it.
Page {
    id: root
    property var station
    // The list the station was opened from: the play context of its header.
    property var context: []
    // Hooks for what is not part of the app yet: the listener's own copy of the station (shown
    // instead, so an edit shows at once), its edit and delete actions, the administrator's
    // editor, and the recording scheduler.
    property var ownCopy: null
    property bool canEditOwn: false
    property bool isAdmin: false
    property bool scheduleAvailable: false
    readonly property var shown: ownCopy !== null ? ownCopy : station

    signal editRequested()
    signal deleteRequested()
    signal adminEditRequested()
    signal scheduleRequested()

    objectName: "stationDetailScreen"

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "backButton"
                icon.name: "go-previous"
                text: "←"
                display: AbstractButton.TextOnly
                ToolTip.text: qsTr("Back")
                ToolTip.visible: hovered
                onClicked: Router.back()
            }
            Label {
                objectName: "stationDetailTitle"
                Layout.fillWidth: true
                text: root.shown.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            ToolButton {
                objectName: "stationEdit"
                visible: root.canEditOwn && root.shown.isOwn
                icon.name: "document-edit"
                text: "✎"
                display: AbstractButton.TextOnly
                ToolTip.text: qsTr("Edit")
                ToolTip.visible: hovered
                onClicked: root.editRequested()
            }
            ToolButton {
                objectName: "stationDelete"
                visible: root.canEditOwn && root.shown.isOwn
                icon.name: "edit-delete"
                text: "🗑"
                display: AbstractButton.TextOnly
                ToolTip.text: qsTr("Delete")
                ToolTip.visible: hovered
                onClicked: root.deleteRequested()
            }
            ToolButton {
                objectName: "stationAdminEdit"
                visible: root.isAdmin && !root.shown.isOwn
                icon.name: "document-properties"
                text: "⚙"
                display: AbstractButton.TextOnly
                ToolTip.text: qsTr("Edit as admin")
                ToolTip.visible: hovered
                onClicked: root.adminEditRequested()
            }
        }
    }

    StationListSource {
        id: similar
        kind: "similar"
        key: root.shown.stationuuid
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        StationPagedList {
            objectName: "similarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            stationModel: similar.model
            emptyText: qsTr("No similar stations found")
            header: StationHeader {
                width: ListView.view ? ListView.view.width : 0
                station: root.shown
                context: root.context
                scheduleAvailable: root.scheduleAvailable
                onScheduleRequested: root.scheduleRequested()
            }
        }
        PlayerBar {
            Layout.fillWidth: true
        }
    }
}
