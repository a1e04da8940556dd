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
    // The administrator's editor; the recording scheduler is a hook for what is not part of the
    // app yet.
    property bool isAdmin: adminRole.isAdmin
    property bool scheduleAvailable: false
    // The listener's own copy when there is one, so that an edit shows at once.
    readonly property var shown: own.exists ? own.copy : station

    signal adminEditRequested()
    signal scheduleRequested()

    objectName: "stationDetailScreen"
    title: root.shown.name
    onAdminEditRequested: Router.push("AdminStationEditorScreen", {uuid: root.shown.stationuuid})

    AdminRole { id: adminRole }

    OwnStation {
        id: own
        objectName: "ownStation"
        stationuuid: root.station.stationuuid
        onRemoved: Router.back()
        onFailed: (message) => Router.showMessage(message, 4000)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 4
            BackButton { }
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
                visible: root.shown.isOwn
                icon.source: AppIcons.source("edit")
                text: qsTr("Edit")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: Router.push("StationEditScreen", {station: root.shown})
            }
            ToolButton {
                objectName: "stationDelete"
                visible: root.shown.isOwn
                enabled: !own.busy
                icon.source: AppIcons.source("delete")
                text: qsTr("Delete")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: deleteDialog.open()
            }
            ToolButton {
                objectName: "stationAdminEdit"
                visible: root.isAdmin && !root.shown.isOwn
                icon.source: AppIcons.source("settings")
                text: qsTr("Edit as admin")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: root.adminEditRequested()
            }
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteStationDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 32)
        modal: true
        title: qsTr("Delete Station")
        defaultButton: deleteStationConfirm
        contentItem: Label {
            objectName: "deleteStationText"
            wrapMode: Text.Wrap
            text: qsTr("Remove \"%1\"?").arg(root.shown.name)
        }
        footer: DialogButtonBox {
            Button { objectName: "deleteStationCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                id: deleteStationConfirm
                objectName: "deleteStationConfirm"
                text: qsTr("Delete")
                palette.buttonText: Neu.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: own.remove()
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
