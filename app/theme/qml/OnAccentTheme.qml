import QtQuick
import Wavelorn.App

// Content on an accent surface: the controls inside draw with the on-accent theme (text,
// icons, hints, input outlines and selection in onAccent), and the canvas is the accent.
Rectangle {
    id: surface

    default property alias content: holder.data
    property real padding: 0

    color: Neu.accent
    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding
    NeuSurface.onAccent: true

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: surface.padding
    }
}
