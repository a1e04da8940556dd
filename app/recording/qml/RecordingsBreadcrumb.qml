import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Where the open folder sits: every step but the last opens that folder.
Flickable {
    id: root
    required property RecordingsScreenModel screen
    objectName: "recordingsBreadcrumb"
    implicitHeight: crumbs.implicitHeight + 12
    contentWidth: crumbs.implicitWidth + 32
    flickableDirection: Flickable.HorizontalFlick
    clip: true

    RowLayout {
        id: crumbs
        x: 16
        y: 6
        spacing: 0
        Repeater {
            model: root.screen.breadcrumb
            RowLayout {
                required property var modelData
                required property int index
                spacing: 0
                Label { visible: index > 0; text: " › " }
                Label {
                    objectName: "recordingsCrumb_" + index
                    text: modelData.name
                    font.underline: !modelData.last
                    font.weight: modelData.last ? Font.Bold : Font.Normal
                    Accessible.role: modelData.last ? Accessible.StaticText : Accessible.Link
                    Accessible.name: modelData.name
                    Accessible.onPressAction: if (!modelData.last) root.screen.enterFolder(modelData.id)
                    MouseArea {
                        anchors.fill: parent
                        enabled: !modelData.last
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.screen.enterFolder(modelData.id)
                    }
                }
            }
        }
        Label {
            objectName: "recordingsSearchingEverywhere"
            visible: root.screen.searching
            leftPadding: 6
            text: qsTr("(searching everywhere)")
            opacity: 0.75
        }
    }
}
