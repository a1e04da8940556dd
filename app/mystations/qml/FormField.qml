import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// A labelled text field with an error line under it; the label is also its accessible name.
ColumnLayout {
    id: root
    property string label
    property string hint
    property string text
    property string error
    property bool multiLine: false
    property int maximumLength: 32767
    property int inputHints: Qt.ImhNone

    signal edited(string text)
    signal submitted()

    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    spacing: 2

    Label {
        text: root.label
        font.pixelSize: 12
        opacity: 0.8
    }
    TextField {
        objectName: root.objectName + "Input"
        Layout.fillWidth: true
        visible: !root.multiLine
        text: root.text
        placeholderText: root.hint
        maximumLength: root.maximumLength
        inputMethodHints: root.inputHints
        Accessible.name: root.label
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
    }
    TextArea {
        objectName: root.objectName + "Area"
        Layout.fillWidth: true
        Layout.minimumHeight: implicitHeight
        visible: root.multiLine
        text: root.text
        placeholderText: root.hint
        wrapMode: TextEdit.Wrap
        Accessible.name: root.label
        // Two to four lines.
        Layout.preferredHeight: Math.max(2, Math.min(4, lineCount)) * (font.pixelSize * 1.4) + topPadding + bottomPadding
        onTextChanged: if (text !== root.text) root.edited(text)
    }
    Label {
        objectName: root.objectName + "Error"
        visible: root.error.length > 0
        text: root.error
        color: Neu.error
        font.pixelSize: 12
    }
}
