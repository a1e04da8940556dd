import QtQuick
import Wavelorn.App

// A show's or an episode's artwork as a square; a neutral tile with a podcast icon while it
// loads, without an address and when it fails. Rows use 52, headers 96.
Rectangle {
    id: root
    property string url
    property int size: 52
    readonly property bool showsImage: image.status === Image.Ready

    objectName: "podcastArt"
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: 6
    color: showsImage ? "transparent" : Neu.alpha(Neu.ink, 24)
    border.width: showsImage ? 1 : 0
    border.color: Neu.alpha(Neu.ink, 60)
    Accessible.ignored: true

    Image {
        id: image
        anchors.fill: parent
        anchors.margins: root.border.width
        source: root.url
        sourceSize.width: root.size
        sourceSize.height: root.size
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        visible: root.showsImage
    }

    AppIcon {
        objectName: "podcastArtPlaceholder"
        anchors.centerIn: parent
        visible: !root.showsImage
        name: "podcast"
        size: Math.round(root.size / 2)
    }
}
