import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The app bar of the catalogue's pushed screens: back, then the place title.
ToolBar {
    id: root
    property string title
    property string subtitle

    RowLayout {
        anchors.fill: parent
        spacing: 4
        BackButton { }
        PlaceTitle {
            Layout.fillWidth: true
            Layout.rightMargin: 12
            title: root.title
            subtitle: root.subtitle
        }
    }
}
