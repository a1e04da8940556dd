import QtQuick
import QtQuick.Controls
import Wavelorn.App

// A station's logo at size × size, or a radio symbol when there is none or it fails to load.
Rectangle {
    id: root
    property string url
    property int size: 40
    readonly property bool showsImage: image.status === Image.Ready

    objectName: "stationFavicon"
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: 6
    color: "transparent"
    border.width: showsImage ? 1 : 0
    border.color: Neu.alpha(Neu.ink, 60)

    Image {
        id: image
        objectName: "stationFaviconImage"
        anchors.fill: parent
        anchors.margins: root.border.width
        source: root.url
        sourceSize.width: root.size
        sourceSize.height: root.size
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: true
        visible: root.showsImage
    }

    AppIcon {
        objectName: "stationFaviconFallback"
        anchors.centerIn: parent
        visible: !root.showsImage
        name: "radio"
        size: Math.round(root.size * 0.6)
    }
}
