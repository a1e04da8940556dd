import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// Tabs on the tab strip with an ink line along the bottom; the selected tab opens onto the
// content below (TabButton covers the line under itself).
T.TabBar {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    spacing: 4
    topPadding: 6
    leftPadding: 8
    rightPadding: 8

    contentItem: ListView {
        model: control.contentModel
        currentIndex: control.currentIndex
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        snapMode: ListView.SnapToItem
        highlightMoveDuration: 0
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 40
        preferredHighlightEnd: width - 40
    }

    background: Rectangle {
        objectName: "tabStrip"
        color: control.nt.tabStrip

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: control.nt.outlineWidth
            color: control.nt.tabSelectedOutline
        }
    }
}
