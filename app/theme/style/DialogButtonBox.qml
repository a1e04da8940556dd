import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Wavelorn.App

// The buttons of a dialog: on the dialog's own paper (no band of another colour), clear of its
// hard shadow, right-aligned.
T.DialogButtonBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    spacing: 8
    padding: 16
    rightPadding: 16 + Neu.theme.shadowOffset
    bottomPadding: 16 + Neu.theme.shadowOffset
    alignment: Qt.AlignRight

    delegate: Button { }

    contentItem: ListView {
        implicitWidth: contentWidth
        model: control.contentModel
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        snapMode: ListView.SnapToItem
        // No current item: a list view hands the keyboard to its current item, which would
        // take it from the dialog's default button whenever that is not the first button.
        currentIndex: -1
    }

    background: Item { }
}
