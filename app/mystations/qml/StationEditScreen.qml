import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Adds a station of the listener's own, or edits one: its fields, stream discovery from the
// website, and the save that closes the screen only when the service took it.
Page {
    id: root
    // The station to edit; null adds a new one.
    property var station: null

    objectName: "stationEditScreen"
    title: form.title
    // Not the form's own width, which follows the page's.
    contentWidth: 320

    StationEditModel {
        id: form
        objectName: "stationEditModel"
        station: root.station
        onSaved: Router.back()
        onFailed: (message) => Router.showMessage(message, 4000)
        onCandidatesOffered: candidateSheet.open()
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            BackButton { }
            Label {
                objectName: "stationEditTitle"
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
        }
    }

    // Escape is the main window's: a second shortcut on it here would make both ambiguous, and
    // neither would fire.
    Shortcut {
        sequences: KeyboardShortcuts.sequences(KeyboardShortcuts.Command.Save)
        onActivated: form.save()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 8

            FormField {
                id: website
                objectName: "fieldWebsite"
                Layout.topMargin: 16
                label: qsTr("Website")
                text: form.website
                inputHints: Qt.ImhUrlCharactersOnly
                onEdited: (text) => form.website = text
                onSubmitted: if (form.canDiscover) form.discover()
            }
            Button {
                objectName: "discoverButton"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                enabled: form.canDiscover
                icon.source: AppIcons.source("radar")
                text: form.discovering ? qsTr("Discovering...") : qsTr("Discover")
                onClicked: form.discover()
                BusyIndicator {
                    Accessible.ignored: true
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height - 12
                    width: height
                    visible: form.discovering
                    running: visible
                }
            }
            FormField {
                objectName: "fieldName"
                label: qsTr("Name")
                text: form.name
                error: form.nameError
                onEdited: (text) => form.name = text
            }
            FormField {
                objectName: "fieldStreamUrl"
                label: qsTr("Stream URL")
                text: form.streamUrl
                error: form.streamUrlError
                inputHints: Qt.ImhUrlCharactersOnly
                onEdited: (text) => form.streamUrl = text
            }
            FormField {
                objectName: "fieldFavicon"
                label: qsTr("Favicon URL (optional)")
                text: form.favicon
                inputHints: Qt.ImhUrlCharactersOnly
                onEdited: (text) => form.favicon = text
            }
            FormField {
                objectName: "fieldTags"
                label: qsTr("Tags (optional)")
                hint: qsTr("jazz, blues, local")
                text: form.tags
                onEdited: (text) => form.tags = text
            }
            FormField {
                objectName: "fieldDescription"
                label: qsTr("Description (optional)")
                hint: qsTr("A short description of this station")
                multiLine: true
                text: form.description
                onEdited: (text) => form.description = text
            }

            Button {
                id: detailsToggle
                objectName: "detailsToggle"
                property bool expanded: false
                Layout.leftMargin: 8
                flat: true
                icon.source: AppIcons.source(expanded ? "chevron-down" : "chevron-right")
                text: qsTr("Details")
                Accessible.description: expanded ? qsTr("Expanded") : qsTr("Collapsed")
                Accessible.role: Accessible.ButtonMenu
                onClicked: expanded = !expanded
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: detailsToggle.expanded
                FormField {
                    objectName: "fieldCountry"
                    label: qsTr("Country (optional)")
                    text: form.country
                    onEdited: (text) => form.country = text
                }
                FormField {
                    objectName: "fieldCountryCode"
                    label: qsTr("Country Code (optional)")
                    hint: qsTr("US")
                    maximumLength: 2
                    text: form.countryCode
                    onEdited: (text) => form.countryCode = text
                }
                FormField {
                    objectName: "fieldCodec"
                    label: qsTr("Codec (optional)")
                    text: form.codec
                    onEdited: (text) => form.codec = text
                }
                FormField {
                    objectName: "fieldBitrate"
                    label: qsTr("Bitrate (optional)")
                    hint: qsTr("128")
                    inputHints: Qt.ImhDigitsOnly
                    text: form.bitrate
                    onEdited: (text) => form.bitrate = text
                }
            }

            Button {
                objectName: "saveButton"
                Layout.fillWidth: true
                Layout.margins: 16
                visible: !form.saving
                highlighted: true
                text: form.saveLabel
                onClicked: form.save()
            }
            BusyIndicator {
                objectName: "savingIndicator"
                Accessible.name: qsTr("Saving")
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: 16
                visible: form.saving
                running: visible
            }
        }
    }

    StreamCandidateSheet {
        id: candidateSheet
        candidates: form.candidates
        onChosen: (index) => form.chooseCandidate(index)
    }
}
