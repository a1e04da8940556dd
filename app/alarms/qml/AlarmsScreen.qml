import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The listener's alarms ("/alarms"), by time of day; each switches on and off in place.
Page {
    id: page
    objectName: "alarmsScreen"
    title: qsTr("Alarms")

    AlarmsScreenModel {
        id: alarms
        objectName: "alarmsScreenModel"
        onFailed: (message) => Router.showMessage(message, 4000)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { }
            Label {
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "alarmsModeNote"
            Layout.fillWidth: true
            Layout.margins: 16
            visible: text.length > 0
            text: alarms.modeNote
            wrapMode: Text.Wrap
            font.pixelSize: 13
            opacity: 0.75
        }

        ListView {
            id: list
            objectName: "alarmsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: alarms.rows
            ScrollBar.vertical: ScrollBar { }
            delegate: ItemDelegate {
                id: row
                objectName: "alarmRow"
                width: ListView.view.width
                text: modelData.time
                Accessible.name: modelData.time + ", " + modelData.subtitle
                onClicked: Router.push("AlarmEditScreen", {alarm: modelData.alarm})
                contentItem: RowLayout {
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "alarmRowTime"
                            text: modelData.time
                            font.pixelSize: 32
                            font.weight: Font.Bold
                            opacity: modelData.enabled ? 1.0 : 0.45
                            Accessible.ignored: true
                        }
                        Label {
                            objectName: "alarmRowSubtitle"
                            Layout.fillWidth: true
                            text: modelData.subtitle
                            elide: Text.ElideRight
                            opacity: 0.75
                            Accessible.ignored: true
                        }
                    }
                    Switch {
                        objectName: "alarmRowSwitch"
                        checked: modelData.enabled
                        Accessible.name: qsTr("Alarm on")
                        onToggled: alarms.setEnabled(modelData.id, checked)
                    }
                }
            }
        }
    }

    ColumnLayout {
        objectName: "alarmsEmpty"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: alarms.loaded && alarms.rows.length === 0
        spacing: 4
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("No alarms yet.")
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Wake up to a station instead of a beep.")
            opacity: 0.75
        }
    }

    RoundButton {
        objectName: "addAlarmButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        highlighted: true
        width: 56
        height: 56
        icon.source: AppIcons.source("alarm")
        icon.width: 28
        icon.height: 28
        text: qsTr("Add alarm")
        display: AbstractButton.IconOnly
        ToolTip.text: text
        ToolTip.visible: hovered
        onClicked: Router.push("AlarmEditScreen", {})
    }
}
