import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The top of a show's screen: artwork beside title, author and episode count, the screen's
// subscribe control, the description, then the "Episodes" heading.
ColumnLayout {
    id: root
    property string title
    property string author
    property string countText
    property string description
    property string imageUrl
    // The subscribe control; none leaves its place empty.
    property Component action: null

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 16
        PodcastArt {
            Layout.alignment: Qt.AlignTop
            url: root.imageUrl
            size: 96
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "podcastHeaderTitle"
                Layout.fillWidth: true
                text: root.title
                wrapMode: Text.Wrap
                font.pixelSize: 24
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }
            Label {
                objectName: "podcastHeaderAuthor"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.author
                elide: Text.ElideRight
            }
            Label {
                objectName: "podcastHeaderCount"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.countText
                font.pixelSize: 13
                opacity: 0.8
            }
            Loader {
                Layout.topMargin: 4
                active: root.action !== null
                sourceComponent: root.action
            }
        }
    }
    Label {
        objectName: "podcastHeaderDescription"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: text.length > 0
        text: root.description
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 8
        elide: Text.ElideRight
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 1
        color: Neu.alpha(Neu.ink, 60)
    }
    Label {
        Layout.leftMargin: 16
        text: qsTr("Episodes")
        font.pixelSize: 16
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
    }
}
