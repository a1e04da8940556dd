import QtQuick
import QtQuick.Controls.impl
import Wavelorn.App

// One of the app's icons as a picture, tinted in the ink of the surface it stands on unless
// given a colour. A decoration: screen readers skip it.
Item {
    id: root
    property string name
    property real size: 24
    property color color: (NeuSurface.onAccent ? Neu.accentTheme : Neu.theme).iconButtonColor
    readonly property alias status: image.status

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    IconImage {
        id: image
        anchors.fill: parent
        source: AppIcons.source(root.name)
        sourceSize: Qt.size(root.size, root.size)
        color: root.color
    }
}
