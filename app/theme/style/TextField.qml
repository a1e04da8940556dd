import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// Outlined in ink, a little wider when focused; hint in ink at low alpha. error: outlined in
// the error colour.
T.TextField {
    id: control

    property bool error: false
    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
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
    verticalAlignment: TextInput.AlignVCenter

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
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
        renderType: control.renderType
        visible: !control.length && !control.preeditText && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 44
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
