import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Wavelorn.App

// A drop-down field outlined like the text fields; its list a paper popup with an ink outline.
T.ComboBox {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 6
    leftPadding: padding + (!control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    rightPadding: padding + (control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    opacity: enabled ? 1 : 0.45
    font.pixelSize: nt.bodyLargeSize
    font.weight: nt.bodyWeight

    delegate: ItemDelegate {
        width: ListView.view.width
        focusPolicy: Qt.NoFocus
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole]) : modelData
        font.weight: control.currentIndex === index ? Neu.theme.titleWeight : Neu.theme.bodyWeight
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: AppIcon {
        x: control.mirrored ? control.padding + 6 : control.width - width - control.padding - 6
        y: control.topPadding + (control.availableHeight - height) / 2
        name: "chevron-down"
        size: 18
        color: control.nt.inputText
    }

    contentItem: T.TextField {
        leftPadding: !control.mirrored ? 12 : 1
        rightPadding: control.mirrored ? 12 : 1
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: control.nt.inputText
        selectionColor: control.nt.inputSelection
        selectedTextColor: control.nt.inputText
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 44
        radius: control.nt.inputRadius
        color: control.down ? control.nt.tabHoverOverlay : "transparent"
        border.width: control.activeFocus ? control.nt.inputFocusedOutlineWidth : control.nt.inputOutlineWidth
        border.color: control.nt.inputOutline
    }

    popup: T.Popup {
        y: control.height + 4
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 6
        bottomMargin: 6
        padding: Neu.borderWidth

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            T.ScrollIndicator.vertical: ScrollIndicator { }
        }

        background: Rectangle {
            radius: Neu.radius
            color: Neu.theme.surfaceFill
            border.width: Neu.theme.surfaceOutlineWidth
            border.color: Neu.theme.surfaceOutline
        }
    }
}
