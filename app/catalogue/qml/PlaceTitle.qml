import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The two-line title of the place screens: the title, and a smaller subtitle when there is one.
ColumnLayout {
    id: root
    property string title
    property string subtitle

    spacing: 0
    Label {
        objectName: "placeTitle"
        Layout.fillWidth: true
        text: root.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 18
        font.weight: Font.Bold
    }
    Label {
        objectName: "placeSubtitle"
        Layout.fillWidth: true
        visible: root.subtitle.length > 0
        text: root.subtitle
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
