import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The override's fields: an empty field overrides nothing; the upstream value is its hint.
ColumnLayout {
    id: root
    property StationEditorModel editor
    spacing: 6

    component FormField: TextField {
        property string key
        property string label
        Layout.fillWidth: true
        placeholderText: label
        Accessible.name: label
        text: root.editor.revision, root.editor.fieldText(key)
        onTextEdited: root.editor.setFieldText(key, text)
    }

    Label { text: qsTr("Override"); font.pixelSize: 17; font.weight: Font.Bold }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        opacity: 0.8
        text: qsTr("Empty field = no override (upstream value shown as hint). Saving replaces the whole override.")
    }
    Repeater {
        model: root.editor.textFields
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { text: modelData.label; font.pixelSize: 12 }
            FormField {
                objectName: "overrideField_" + modelData.key
                visible: modelData.lines <= 1
                key: modelData.key
                label: modelData.hint.length > 0 ? modelData.hint : modelData.label
                Accessible.name: modelData.label
            }
            TextArea {
                objectName: "overrideArea_" + modelData.key
                visible: modelData.lines > 1
                Layout.fillWidth: true
                Layout.preferredHeight: modelData.lines * font.pixelSize * 1.5 + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                placeholderText: modelData.hint.length > 0 ? modelData.hint : modelData.label
                Accessible.name: modelData.label
                text: root.editor.revision, root.editor.fieldText(modelData.key)
                onTextChanged: if (activeFocus) root.editor.setFieldText(modelData.key, text)
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        FormField { objectName: "overrideField_geo_lat"; key: "geo_lat"; label: qsTr("Latitude") }
        FormField { objectName: "overrideField_geo_long"; key: "geo_long"; label: qsTr("Longitude") }
    }
    Label { text: qsTr("Tags"); font.weight: Font.Bold }
    Flow {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: root.editor.upstreamTags
            Button {
                objectName: "overrideUpstreamTag"
                text: modelData.tag
                checkable: true
                checked: modelData.on
                font.pixelSize: 12
                font.strikeout: !modelData.on
                Accessible.name: qsTr("Tag %1").arg(modelData.tag)
                onClicked: root.editor.toggleTag(modelData.tag)
            }
        }
        Repeater {
            model: root.editor.addedTags
            Button {
                objectName: "overrideAddedTag"
                text: modelData + "  ✕"
                font.pixelSize: 12
                Accessible.name: qsTr("Remove tag %1").arg(modelData)
                onClicked: root.editor.removeAddedTag(modelData)
            }
        }
    }
    TextField {
        objectName: "overrideAddTag"
        Layout.fillWidth: true
        placeholderText: qsTr("Add tag (Enter)")
        Accessible.name: qsTr("Add tag")
        onAccepted: { root.editor.addTag(text); clear() }
    }
    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { text: qsTr("Hidden") }
            Label { text: qsTr("Unlisted everywhere; the row stays"); font.pixelSize: 12; opacity: 0.7 }
        }
        Switch {
            objectName: "overrideHidden"
            checked: root.editor.hidden
            Accessible.name: qsTr("Hidden")
            onToggled: root.editor.hidden = checked
        }
    }
    FormField { objectName: "overrideField_merged_into"; key: "merged_into"; label: qsTr("Merged into (canonical station uuid)") }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 12
        opacity: 0.7
        text: qsTr("Points this station at another; browse and play resolve to the canonical")
    }
    FormField { objectName: "overrideField_notes"; key: "notes"; label: qsTr("Notes (admin only)") }
}
