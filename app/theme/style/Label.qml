import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// Text on a surface: ink (onAccent on an accent surface), body weight.
T.Label {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    color: nt.textColor
    linkColor: nt.textColor
    font.pixelSize: nt.bodyMediumSize
    font.weight: nt.bodyWeight
}
