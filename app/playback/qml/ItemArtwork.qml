import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The loaded item's picture: a station's favicon, an episode's (or its show's) art, or a
// music-note tile for a recording.
Rectangle {
    id: root
    property string url
    property int size: 36
    // "station", "episode" or "recording"
    property string kind: "station"
    readonly property bool showsImage: kind !== "recording" && image.status === Image.Ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: 6
    color: showsImage ? "transparent" : Neu.alpha(Neu.ink, 24)
    border.width: showsImage ? 1 : 0
    border.color: Neu.alpha(Neu.ink, 60)

    Image {
        id: image
        anchors.fill: parent
        anchors.margins: root.border.width
        source: root.kind === "recording" ? "" : root.url
        sourceSize.width: root.size
        sourceSize.height: root.size
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        visible: root.showsImage
    }

    AppIcon {
        anchors.centerIn: parent
        visible: !root.showsImage
        name: root.kind === "recording" ? "music-note" : root.kind === "episode" ? "podcast" : "radio"
        size: Math.round(root.size / 2)
    }
}
