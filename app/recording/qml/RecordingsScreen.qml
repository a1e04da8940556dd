import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The recordings as a page of their own ("/recordings").
Page {
    id: page
    objectName: "recordingsScreen"
    title: qsTr("Recordings")
    function handleBack() { return body.handleBack() }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                icon.source: AppIcons.source("back")
                text: qsTr("Back")
                display: AbstractButton.IconOnly
                ToolTip.text: text
                ToolTip.visible: hovered
                onClicked: if (!body.handleBack()) Router.back()
            }
            Label { text: page.title; font.pixelSize: 20; font.weight: Font.ExtraBold; Layout.fillWidth: true }
        }
    }

    RecordingsBody {
        id: body
        anchors.fill: parent
    }
}
