import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Where audio plays: this device or a speaker on the network. Opening it searches at once.
Drawer {
    id: root
    objectName: "speakerPicker"
    accessibleName: qsTr("Play on")
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(header.implicitHeight + list.contentHeight + 24, parent ? parent.height * 0.7 : 0)

    onOpened: Speakers.scan()

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        spacing: 0
        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Label {
                Layout.fillWidth: true
                text: qsTr("Play on")
                font.weight: Font.Bold
                font.pixelSize: 16
            }
            BusyIndicator {
                objectName: "speakerPickerSpinner"
                visible: Speakers.discovering
                running: visible
                Accessible.role: Accessible.ProgressBar
                Accessible.name: qsTr("Searching for speakers")
                implicitWidth: 24
                implicitHeight: 24
            }
            ToolButton {
                objectName: "speakerPickerScan"
                visible: !Speakers.discovering
                icon.source: AppIcons.source("refresh")
                text: qsTr("Scan for speakers")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: Speakers.scan()
            }
        }
        ListView {
            id: list
            objectName: "speakerPickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: Speakers.rows
            focus: true
            keyNavigationEnabled: true
            delegate: ItemDelegate {
                required property var modelData
                objectName: "speakerRow_" + modelData.id
                width: ListView.view.width
                Accessible.name: modelData.name
                Accessible.checkable: true
                Accessible.checked: modelData.active
                // Closed first: choosing rebuilds the rows, this one with them.
                onClicked: {
                    const id = modelData.id
                    root.close()
                    Speakers.select(id)
                }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: modelData.icon; size: 20 }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.name
                        elide: Text.ElideRight
                    }
                    AppIcon { visible: modelData.active; name: "check"; size: 20 }
                }
            }
        }
    }
}
