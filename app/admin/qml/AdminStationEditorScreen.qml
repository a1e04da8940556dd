import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Edit station": one station's raw and effective data, and its override.
Page {
    id: page
    property string uuid
    objectName: "adminStationEditorScreen"
    title: qsTr("Edit station")

    StationEditorModel {
        id: editor
        objectName: "stationEditorModel"
        uuid: page.uuid
        onNotice: (text, ms) => Router.showMessage(text, ms)
    }

    header: AdminAppBar {
        title: page.title
        section: "stations"
        AdminToolButton { objectName: "stationEditorReload"; iconName: "refresh"; text: qsTr("Reload"); onClicked: editor.reload() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ColumnLayout {
                width: scroll.availableWidth - 24
                x: 12
                spacing: 8
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: editor.loading; running: visible }
                Label { visible: editor.errorText.length > 0; text: editor.errorText; color: Neu.error; wrapMode: Text.Wrap; Layout.fillWidth: true }
                Label { objectName: "stationEditorName"; Layout.fillWidth: true; Layout.topMargin: 8; text: editor.name; font.pixelSize: 20; font.weight: Font.Bold; wrapMode: Text.Wrap }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater { model: editor.chips; StatusChip { objectName: "stationEditorChip"; text: modelData } }
                }
                Label { visible: text.length > 0; text: editor.healthLine; Layout.fillWidth: true; wrapMode: Text.Wrap }
                Label { visible: text.length > 0; text: editor.userLine }
                Label { visible: text.length > 0; text: editor.duplicatesLine }
                Button {
                    id: compareToggle
                    objectName: "stationEditorCompareToggle"
                    checkable: true
                    text: checked ? qsTr("Hide raw vs effective") : qsTr("Raw vs effective")
                }
                GridLayout {
                    objectName: "stationEditorCompare"
                    visible: compareToggle.checked
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: 12
                    Label { text: qsTr("Field"); font.weight: Font.Bold; font.pixelSize: 12 }
                    Label { text: qsTr("Raw"); font.weight: Font.Bold; font.pixelSize: 12 }
                    Label { text: qsTr("Effective"); font.weight: Font.Bold; font.pixelSize: 12 }
                    Repeater {
                        model: editor.compare
                        Repeater {
                            id: cmp
                            readonly property var line: modelData
                            model: [line.field, line.raw, line.effective]
                            Label {
                                Layout.fillWidth: index > 0
                                Layout.preferredWidth: index === 0 ? 110 : 100
                                text: modelData
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                font.weight: index === 0 ? Font.Bold : Font.Normal
                                color: cmp.line.differs && index > 0 ? Neu.error : Neu.ink
                            }
                        }
                    }
                }
                StationOverrideForm { Layout.fillWidth: true; editor: editor }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Button { objectName: "stationEditorSave"; text: qsTr("Save override"); enabled: !editor.busy; onClicked: editor.save() }
                    Button {
                        objectName: "stationEditorClear"
                        text: qsTr("Clear override")
                        enabled: !editor.busy
                        onClicked: clearConfirm.ask(0, qsTr("Clear override?"),
                                                    qsTr("The station goes back to exactly what upstream says (name, URLs, place, tags, visibility)."),
                                                    qsTr("Clear"))
                    }
                    Button {
                        objectName: "stationEditorListen"
                        text: editor.playing ? qsTr("Stop") : qsTr("Listen (effective URL)")
                        onClicked: editor.listen()
                    }
                }
                Item { implicitHeight: 12 }
            }
        }
        PlayerBar { Layout.fillWidth: true }
    }

    AdminConfirm { id: clearConfirm; objectName: "clearOverrideConfirm"; onConfirmed: editor.clearOverride() }
}
