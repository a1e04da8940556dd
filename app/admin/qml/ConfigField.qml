import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One field of the configuration form, written into the document at its path as typed.
ColumnLayout {
    id: root
    required property var modelData
    readonly property var field: modelData
    property ConfigEditorModel editor
    spacing: 0
    Layout.fillWidth: true

    Label { text: root.field.label; font.pixelSize: 12 }
    RowLayout {
        Layout.fillWidth: true
        Rectangle {
            objectName: "configSwatch"
            visible: root.field.kind === "color"
            implicitWidth: 24
            implicitHeight: 24
            radius: 4
            border.width: 1
            border.color: Neu.ink
            color: root.editor.revision, input.text, root.editor.swatch(root.field.path, root.field.hint)
            HoverHandler { id: swatchHover }
            ToolTip.visible: swatchHover.hovered
            ToolTip.text: root.editor.swatchServed(root.field.path) ? qsTr("Served value") : qsTr("Compiled default")
        }
        TextField {
            id: input
            objectName: "configField_" + root.field.path
            visible: root.field.lines <= 1
            Layout.fillWidth: true
            placeholderText: root.field.hint
            Accessible.name: root.field.label
            text: root.editor.revision, root.editor.fieldText(root.field.path)
            onTextEdited: root.editor.setField(root.field.path, root.field.kind, text)
        }
        TextArea {
            objectName: "configArea_" + root.field.path
            visible: root.field.lines > 1
            Layout.fillWidth: true
            Layout.preferredHeight: root.field.lines * font.pixelSize * 1.5 + topPadding + bottomPadding
            placeholderText: root.field.hint
            Accessible.name: root.field.label
            wrapMode: TextEdit.Wrap
            text: root.editor.revision, root.editor.fieldText(root.field.path)
            onTextChanged: if (activeFocus) root.editor.setField(root.field.path, root.field.kind, text)
        }
    }
}
