import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The streams discovery found, to choose one; dismissing it chooses nothing.
Drawer {
    id: root
    property var candidates: []
    signal chosen(int index)

    objectName: "streamCandidateSheet"
    accessibleName: qsTr("Choose a stream")
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(list.contentHeight + 16, parent ? parent.height * 0.7 : 0)

    ListView {
        id: list
        objectName: "streamCandidateList"
        anchors.fill: parent
        anchors.topMargin: 8
        clip: true
        model: root.candidates
        focus: true
        keyNavigationEnabled: true
        delegate: ItemDelegate {
            objectName: "streamCandidateRow"
            width: ListView.view.width
            Accessible.name: modelData.title + " " + modelData.url
            onClicked: { root.chosen(index); root.close() }
            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: modelData.title
                        font.weight: Font.Bold
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.url
                        elide: Text.ElideMiddle
                        font.pixelSize: 12
                        opacity: 0.75
                    }
                }
                Label {
                    visible: text.length > 0
                    text: modelData.bitrateText
                    font.pixelSize: 12
                }
            }
        }
    }
}
