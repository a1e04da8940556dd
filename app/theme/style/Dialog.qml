import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Wavelorn.App

// A dialog: paper, ink outline and hard shadow; title 20 weight 800, content 16. It takes the
// keyboard when it opens, with the focus on defaultButton, which Return then presses; Escape
// rejects it.
T.Dialog {
    id: control

    readonly property var nt: Neu.theme
    property T.AbstractButton defaultButton: null
    // A name for screen readers only, for a dialog that shows no title: Qt 6.4 reads a dialog's
    // name from its title, so the title takes it and the header stays hidden.
    property string accessibleName
    title: accessibleName

    focus: true
    // The mark shows where Return goes, however the dialog was opened.
    onOpened: if (defaultButton) defaultButton.forceActiveFocus(Qt.TabFocusReason)
    // Let go on close: kept, it would take the focus back without the mark on the next opening.
    onClosed: if (defaultButton) defaultButton.focus = false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    padding: 20
    topPadding: 8
    rightInset: nt.shadowOffset
    bottomInset: nt.shadowOffset
    font.pixelSize: nt.dialogContentSize
    font.weight: nt.bodyWeight

    background: Item {
        Rectangle {
            x: control.nt.shadowOffset
            y: control.nt.shadowOffset
            width: parent.width
            height: parent.height
            radius: control.nt.radiusLarge
            color: control.nt.panelShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: control.nt.radiusLarge
            color: control.nt.surfaceFill
            border.width: control.nt.surfaceOutlineWidth
            border.color: control.nt.surfaceOutline
        }
    }

    header: Label {
        objectName: "dialogTitle"
        text: control.title
        visible: control.title.length > 0 && control.title !== control.accessibleName
        elide: Label.ElideRight
        padding: 20
        bottomPadding: 8
        font.pixelSize: control.nt.dialogTitleSize
        font.weight: control.nt.dialogTitleWeight
        color: control.nt.textColor
    }

    footer: DialogButtonBox {
        visible: count > 0
        alignment: Qt.AlignRight
        spacing: 8
        padding: 16
        rightPadding: 16 + control.nt.shadowOffset
        bottomPadding: 16 + control.nt.shadowOffset
        background: Item { }
    }

    T.Overlay.modal: Rectangle { color: Neu.alpha(Neu.ink, 90) }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
