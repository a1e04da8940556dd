import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// The side drawer: paper with an ink line on its open edge. It takes the keyboard when it opens.
T.Drawer {
    id: control

    readonly property var nt: Neu.theme
    // What screen readers call the drawer. Qt 6.4 names a popup on the accessibility bus only by
    // the page title of the item that holds its content (a Dialog sets it from its title), and
    // warns at Accessible set on a popup.
    property string accessibleName
    Binding {
        target: control.contentItem ? control.contentItem.parent : null
        property: "title"
        value: control.accessibleName
        when: control.accessibleName.length > 0
    }

    focus: true

    parent: T.Overlay.overlay
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    topPadding: control.edge === Qt.BottomEdge ? nt.outlineWidth : 0
    leftPadding: control.edge === Qt.RightEdge ? nt.outlineWidth : 0
    rightPadding: control.edge === Qt.LeftEdge ? nt.outlineWidth : 0
    bottomPadding: control.edge === Qt.TopEdge ? nt.outlineWidth : 0

    enter: Transition { SmoothedAnimation { velocity: 5 } }
    exit: Transition { SmoothedAnimation { velocity: 5 } }

    background: Rectangle {
        color: control.nt.surfaceFill
        Rectangle {
            readonly property bool horizontal: control.edge === Qt.LeftEdge || control.edge === Qt.RightEdge
            width: horizontal ? control.nt.outlineWidth : parent.width
            height: horizontal ? parent.height : control.nt.outlineWidth
            x: control.edge === Qt.LeftEdge ? parent.width - width : 0
            y: control.edge === Qt.TopEdge ? parent.height - height : 0
            color: control.nt.surfaceOutline
        }
    }

    T.Overlay.modal: Rectangle { color: Neu.alpha(Neu.ink, 90) }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
