import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The known fields of the configuration document, section by section.
ScrollView {
    id: root
    property ConfigEditorModel editor
    contentWidth: availableWidth

    component Heading: Label { Layout.topMargin: 12; font.pixelSize: 17; font.weight: Font.Bold }
    component Note: Label { Layout.fillWidth: true; wrapMode: Text.Wrap; font.pixelSize: 12; opacity: 0.75 }
    component Fields: Repeater {
        ConfigField { editor: root.editor }
    }

    ColumnLayout {
        width: root.availableWidth - 32
        x: 16
        spacing: 6
        Label { objectName: "configMeta"; Layout.topMargin: 8; Layout.fillWidth: true; wrapMode: Text.Wrap; text: root.editor.metaLine }
        Heading { text: qsTr("Delivery") }
        ConfigField { editor: root.editor; modelData: ({path: "ttlSeconds", label: qsTr("TTL (seconds)"), hint: "900", kind: "number", lines: 1}) }
        Heading { text: qsTr("Flags") }
        Note { text: qsTr("Off = feature hidden on every client this build knows. Unset flags are on.") }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.editor.flags
                Switch {
                    objectName: "configFlag_" + modelData
                    text: modelData
                    checked: root.editor.revision, root.editor.flagOn(modelData)
                    onToggled: root.editor.setFlag(modelData, checked)
                }
            }
        }
        Heading { text: qsTr("Version gate") }
        Fields { model: root.editor.versionFields }
        Note { text: qsTr("Store URLs (empty = compiled default; iOS/web have none)") }
        Fields { model: root.editor.storeFields }
        Heading { text: qsTr("Copy") }
        Fields { model: root.editor.copyFields }
        Heading { text: qsTr("Theme tokens") }
        Fields { model: root.editor.tokenFields }
        Heading { text: qsTr("Theme · %1").arg("light") }
        Fields { model: root.editor.lightFields }
        Heading { text: qsTr("Theme · %1").arg("dark") }
        Fields { model: root.editor.darkFields }
        Heading { text: qsTr("Navigation") }
        Note { text: qsTr("Comma-separated ids, in display order. Empty = compiled list. Unknown ids are ignored by clients.") }
        Fields { model: root.editor.navFields }
        Note { text: root.editor.browseNote }
        Note { Layout.bottomMargin: 16; text: root.editor.overridesNote }
    }
}
