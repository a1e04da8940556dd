import QtQuick
import QtQuick.Controls
import Wavelorn.App

// A status outlined in its state's colour.
Label {
    id: root
    property string tone: "outline"
    readonly property color toneColor: tone === "tertiary" ? Neu.accent3
                                     : tone === "primary" ? Neu.accent
                                     : tone === "error" ? Neu.error : Neu.ink
    leftPadding: 8
    rightPadding: 8
    topPadding: 2
    bottomPadding: 2
    font.pixelSize: 12
    font.weight: Font.Bold
    background: Rectangle {
        radius: Neu.radius
        color: "transparent"
        border.width: 2
        border.color: root.toneColor
    }
}
