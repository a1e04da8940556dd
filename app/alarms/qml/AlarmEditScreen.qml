import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A new alarm or an existing one: time, repeat days, station, snooze and ramp; Save keeps it
// switched on and closes the screen.
Page {
    id: root
    // The alarm to edit; absent makes a new one.
    property var alarm

    objectName: "alarmEditScreen"
    title: form.title
    // Not the form's own width, which follows the page's.
    contentWidth: 320

    AlarmEditModel {
        id: form
        objectName: "alarmEditModel"
        alarm: root.alarm
        onFinished: Router.back()
        onFailed: (message) => Router.showMessage(message, 4000)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { }
            Label {
                objectName: "alarmEditTitle"
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "deleteAlarmButton"
                visible: form.editing
                enabled: !form.busy
                icon.source: AppIcons.source("delete")
                text: qsTr("Delete alarm")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: form.remove()
            }
        }
    }

    component Heading: Label {
        Layout.topMargin: 12
        font.weight: Font.Bold
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: 16
            width: scroll.availableWidth - 32
            spacing: 8

            Button {
                objectName: "alarmTimeButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                flat: true
                text: form.timeText
                font.pixelSize: 56
                font.weight: Font.Bold
                Accessible.name: qsTr("Alarm time %1").arg(form.timeText)
                onClicked: timePicker.ask(form.hour, form.minute)
            }

            Heading { text: qsTr("Repeat") }
            WeekdayChips {
                objectName: "weekdayChips"
                Layout.fillWidth: true
                selected: form.days
                onToggled: (day) => form.toggleDay(day)
            }
            Label {
                objectName: "repeatNote"
                Layout.fillWidth: true
                text: form.repeatNote
                wrapMode: Text.Wrap
                opacity: 0.75
            }

            Heading { text: qsTr("Wake up to") }
            ItemDelegate {
                id: stationRow
                objectName: "alarmStationRow"
                Layout.fillWidth: true
                text: form.stationName
                onClicked: picker.pick()
                contentItem: RowLayout {
                    spacing: 12
                    StationFavicon { url: form.stationFavicon; size: 40 }
                    Label {
                        Layout.fillWidth: true
                        text: form.stationName
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    AppIcon { name: "chevron-right"; size: 20 }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    Heading { text: qsTr("Snooze") }
                    NeuDropdown {
                        objectName: "snoozeChoice"
                        Layout.fillWidth: true
                        model: form.snoozeChoices
                        currentIndex: form.snoozeIndex
                        Accessible.name: qsTr("Snooze")
                        onActivated: (index) => form.setSnoozeIndex(index)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Heading { text: qsTr("Volume ramp") }
                    NeuDropdown {
                        objectName: "rampChoice"
                        Layout.fillWidth: true
                        model: form.rampChoices
                        currentIndex: form.rampIndex
                        Accessible.name: qsTr("Volume ramp")
                        onActivated: (index) => form.setRampIndex(index)
                    }
                }
            }

            Label {
                objectName: "alarmEditError"
                Layout.fillWidth: true
                visible: form.error.length > 0
                text: form.error
                wrapMode: Text.Wrap
                color: Neu.error
            }

            Button {
                objectName: "saveAlarmButton"
                Layout.fillWidth: true
                Layout.topMargin: 16
                highlighted: true
                enabled: form.hasStation && !form.busy
                text: qsTr("Save Alarm")
                onClicked: form.save()
            }
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 12
                opacity: 0.75
                text: qsTr("If the station can't be reached at alarm time, a backup tone plays instead — the alarm never stays silent.")
            }
        }
    }

    AlarmTimePicker {
        id: timePicker
        parent: Overlay.overlay
        onPicked: (hour, minute) => form.setTime(hour, minute)
    }

    StationPickerSheet {
        id: picker
        parent: Overlay.overlay
        onChosen: (station) => form.chooseStation(station)
    }
}
