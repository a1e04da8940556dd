import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The admin home ("/admin"): the overview's cards, each line opening its queue.
Page {
    id: page
    objectName: "adminHomeScreen"
    title: qsTr("Admin")

    AdminHomeModel { id: home; objectName: "adminHomeModel" }

    header: AdminAppBar {
        title: page.title
        section: "home"
        AdminToolButton {
            objectName: "adminHomeRefresh"
            iconName: "refresh"
            text: qsTr("Refresh")
            onClicked: home.refresh()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 12
                Item { implicitHeight: 4 }

                BusyIndicator {
                    objectName: "adminHomeProgress"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 24
                    visible: home.loading
                    running: visible
                }
                Label {
                    objectName: "adminHomeError"
                    Layout.fillWidth: true
                    Layout.margins: 16
                    visible: home.errorText.length > 0
                    text: home.errorText
                    wrapMode: Text.Wrap
                    color: Neu.error
                }
                Repeater {
                    model: home.cards
                    NeuPanel {
                        id: card
                        objectName: "overviewCard"
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        implicitHeight: cardColumn.implicitHeight + 24

                        ColumnLayout {
                            id: cardColumn
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                            spacing: 4
                            Label {
                                text: card.modelData.title
                                font.pixelSize: 17
                                font.weight: Font.Bold
                                Layout.fillWidth: true
                                TapHandler {
                                    enabled: card.modelData.route.length > 0
                                    onTapped: Router.openRoute(card.modelData.route)
                                }
                            }
                            Repeater {
                                model: card.modelData.lines
                                ItemDelegate {
                                    id: line
                                    required property var modelData
                                    objectName: "overviewLine"
                                    Layout.fillWidth: true
                                    enabled: true
                                    hoverEnabled: modelData.route.length > 0
                                    topPadding: 2
                                    bottomPadding: 2
                                    Accessible.name: modelData.label.trim() + " " + modelData.value
                                    onClicked: if (modelData.route.length > 0) Router.openRoute(modelData.route)
                                    contentItem: RowLayout {
                                        spacing: 8
                                        Label {
                                            Layout.preferredWidth: 200
                                            text: line.modelData.label
                                            leftPadding: line.modelData.indented ? 12 : 0
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            text: line.modelData.value
                                            font.weight: Font.Bold
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: line.modelData.detail
                                            opacity: 0.7
                                            font.pixelSize: 12
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                Label {
                    objectName: "adminSnapshot"
                    Layout.margins: 16
                    visible: text.length > 0
                    text: home.snapshot
                    opacity: 0.7
                }
            }
        }
        PlayerBar { Layout.fillWidth: true }
    }
}
