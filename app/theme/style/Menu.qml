import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Wavelorn.App

// A popup menu: paper, ink outline, the hard ink shadow, no elevation.
T.Menu {
    id: control

    readonly property var nt: Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: 0
    overlap: 1
    padding: nt.outlineWidth
    rightPadding: nt.outlineWidth + nt.shadowOffset
    bottomPadding: nt.outlineWidth + nt.shadowOffset

    delegate: MenuItem { }

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: control.currentIndex
        ScrollIndicator.vertical: ScrollIndicator { }
    }

    background: Item {
        implicitWidth: 200
        implicitHeight: 40
        Rectangle {
            x: control.nt.shadowOffset
            y: control.nt.shadowOffset
            width: parent.width - control.nt.shadowOffset
            height: parent.height - control.nt.shadowOffset
            radius: control.nt.surfaceRadius
            color: control.nt.panelShadow
        }
        Rectangle {
            width: parent.width - control.nt.shadowOffset
            height: parent.height - control.nt.shadowOffset
            radius: control.nt.surfaceRadius
            color: control.nt.surfaceFill
            border.width: control.nt.surfaceOutlineWidth
            border.color: control.nt.surfaceOutline
        }
    }

    T.Overlay.modal: Rectangle { color: Neu.alpha(Neu.ink, 60) }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
