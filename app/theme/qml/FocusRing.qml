import QtQuick

// The keyboard focus mark: a ring around (negative inset) or just inside its parent's shape.
Rectangle {
    property real inset: -3
    property real cornerRadius: 0
    property color ringColor

    anchors.fill: parent
    anchors.margins: inset
    radius: Math.max(0, cornerRadius - inset)
    color: "transparent"
    border.width: 2
    border.color: ringColor
    Accessible.ignored: true
}
