import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Client config": the configuration document every client fetches, as a form and raw JSON.
Page {
    id: page
    objectName: "configEditorScreen"
    title: qsTr("Client config")

    ConfigEditorModel {
        id: editor
        objectName: "configEditorModel"
        onNotice: (text, ms) => Router.showMessage(text, ms)
        onMinimumAboveRunning: (minimum, running) => minimumConfirm.ask(0, qsTr("Block this version?"),
            qsTr("The minimum %1 is above the version running here (%2): once clients refresh, this app, and this editor with it, stops at the update screen. Save anyway?").arg(minimum).arg(running),
            qsTr("Save anyway"))
    }

    header: AdminAppBar {
        title: page.title
        section: "config"
        AdminToolButton {
            objectName: "configReload"
            iconName: "refresh"
            text: qsTr("Reload from server")
            enabled: !editor.loading && !editor.saving
            onClicked: editor.load()
        }
        Button {
            objectName: "configSave"
            highlighted: true
            text: editor.dirty ? qsTr("Save") : qsTr("Saved")
            icon.source: editor.saving ? "" : AppIcons.source("check")
            enabled: !editor.loading && !editor.saving && editor.hasDocument
            onClicked: editor.save(false)
            BusyIndicator { anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter; width: 20; height: 20; visible: editor.saving; running: visible }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; Layout.topMargin: 24; visible: editor.loading; running: visible }
        ColumnLayout {
            Layout.margins: 16
            visible: editor.loadError.length > 0
            Label { objectName: "configLoadError"; text: editor.loadError; color: Neu.error; wrapMode: Text.Wrap; Layout.fillWidth: true }
            Button { objectName: "configRetry"; text: qsTr("Retry"); onClicked: editor.load() }
        }
        TabBar {
            id: tabs
            objectName: "configTabs"
            Layout.fillWidth: true
            visible: editor.hasDocument
            TabButton { objectName: "configFormTab"; text: qsTr("Form") }
            TabButton { objectName: "configRawTab"; text: qsTr("Raw JSON") }
            onCurrentIndexChanged: {
                if (currentIndex === 1)
                    editor.showRaw()
                else if (!editor.showForm())
                    currentIndex = 1
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: editor.hasDocument
            currentIndex: tabs.currentIndex
            ConfigFormTab { editor: editor }
            ColumnLayout {
                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    TextArea {
                        objectName: "configRawText"
                        text: editor.rawText
                        font.family: "monospace"
                        Accessible.name: qsTr("Raw JSON")
                        onTextChanged: if (activeFocus) editor.rawText = text
                    }
                }
                Label {
                    Layout.margins: 8
                    text: qsTr("Whole document, overrides included. Applied when you switch tabs or save.")
                    font.pixelSize: 12
                    opacity: 0.7
                }
            }
        }
        Item { Layout.fillHeight: true; visible: !editor.hasDocument }
        PlayerBar { Layout.fillWidth: true }
    }

    AdminConfirm { id: minimumConfirm; objectName: "configMinimumConfirm"; onConfirmed: editor.save(true) }
}
