import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One show: artwork, title and "author • n episodes". A show found in the charts or the index
// carries an "Add" button as well.
ItemDelegate {
    id: root
    property var show
    property string title
    property string subtitle
    property string imageUrl
    property bool addable: false
    signal addRequested()

    objectName: (addable ? "podcastFoundRow_" : "podcastShowRow_") + title
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title

    contentItem: RowLayout {
        spacing: 12
        PodcastArt {
            url: root.imageUrl
            size: 52
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Bold
            }
            Label {
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.subtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                opacity: 0.8
            }
        }
        ToolButton {
            objectName: "podcastAdd"
            visible: root.addable
            icon.source: AppIcons.source("add-circle")
            text: qsTr("Add")
            display: AbstractButton.IconOnly
            Accessible.name: qsTr("Add %1").arg(root.title)
            ToolTip.text: text
            ToolTip.visible: hovered
            onClicked: root.addRequested()
        }
    }
}
