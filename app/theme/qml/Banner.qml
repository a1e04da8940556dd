import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A banner across the top of a page: paper with an ink line below, a leading icon (one of
// AppIcons' names), a text and its actions (Buttons given as children go after the text).
Rectangle {
    id: banner

    property string iconName: ""
    property string text: ""
    default property alias actions: actionRow.data

    color: Neu.paper
    implicitHeight: row.implicitHeight + 16 + Neu.borderWidth

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        spacing: 12
        AppIcon {
            visible: banner.iconName.length > 0
            name: banner.iconName
        }
        Label {
            objectName: "neuBannerText"
            Layout.fillWidth: true
            text: banner.text
            wrapMode: Text.Wrap
            font.pixelSize: Neu.theme.bodyLargeSize
        }
        RowLayout {
            id: actionRow
            spacing: 4
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Neu.borderWidth
        color: Neu.ink
    }
}
