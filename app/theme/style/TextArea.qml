import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// A multi-line text field in the same outlined style.
T.TextArea {
    id: control

    property bool error: false
    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 10
    leftPadding: 12
    rightPadding: 12
    opacity: enabled ? 1 : 0.45

    font.pixelSize: nt.bodyLargeSize
    font.weight: nt.bodyWeight
    color: nt.inputText
    selectionColor: nt.inputSelection
    selectedTextColor: nt.inputText
    placeholderTextColor: nt.inputHint

    cursorDelegate: Rectangle {
        width: 2
        color: control.nt.inputCursor
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd
    }

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        wrapMode: Text.Wrap
        renderType: control.renderType
        visible: !control.length && !control.preeditText && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 88
        radius: control.nt.inputRadius
        color: "transparent"
        border.width: control.activeFocus ? control.nt.inputFocusedOutlineWidth : control.nt.inputOutlineWidth
        border.color: control.error ? control.nt.inputErrorOutline : control.nt.inputOutline

        FocusRing {
            visible: control.activeFocus
            cornerRadius: control.nt.inputRadius
            ringColor: control.nt.inputOutline
        }
    }
}
