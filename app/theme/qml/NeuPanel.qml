import QtQuick
import Wavelorn.App

// A panel drawn like every Neu surface: a fill (paper unless given), an ink outline and one
// hard ink shadow without blur. Children go inside the outline.
Item {
    id: panel

    default property alias content: body.data
    property color color: Neu.paper
    property real borderRadius: Neu.radius
    property real offset: Neu.shadowOffset
    property real padding: 0

    implicitWidth: body.childrenRect.width + 2 * padding + offset
    implicitHeight: body.childrenRect.height + 2 * padding + offset

    Rectangle {
        objectName: "neuPanelShadow"
        x: panel.offset
        y: panel.offset
        width: panel.width - panel.offset
        height: panel.height - panel.offset
        radius: panel.borderRadius
        color: Neu.ink
        visible: panel.offset > 0
    }
    Rectangle {
        id: face
        objectName: "neuPanelFace"
        width: panel.width - panel.offset
        height: panel.height - panel.offset
        radius: panel.borderRadius
        color: panel.color
        border.width: Neu.borderWidth
        border.color: Neu.ink
    }
    Item {
        id: body
        anchors.fill: face
        anchors.margins: panel.padding
    }
}
