import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The app bar of the admin screens: back, the title, the screen's own buttons, the sections.
ToolBar {
    id: root
    property string title
    property string section: "home"
    default property alias actions: extra.data

    RowLayout {
        anchors.fill: parent
        spacing: 4
        BackButton { }
        Label {
            objectName: "adminTitle"
            Layout.fillWidth: true
            text: root.title
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.ExtraBold
        }
        RowLayout { id: extra; spacing: 4 }
        AdminSectionMenu { current: root.section }
    }
}
