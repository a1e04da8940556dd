import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One transient message at a time; a new one replaces the current.
Rectangle {
    id: snack
    objectName: "snackBar"
    property string text: ""
    property string actionText: ""
    property url actionUrl
    // An action that opens a page of the app instead of a link.
    property string actionPage
    property var actionProperties: ({})

    function show(message, durationMs, action, url, page, properties) {
        text = message
        actionText = action || ""
        actionUrl = url || ""
        actionPage = page || ""
        actionProperties = properties || {}
        visible = true
        hideTimer.stop()
        if (durationMs > 0) {
            hideTimer.interval = durationMs
            hideTimer.start()
        }
    }
    function hide() { visible = false; hideTimer.stop() }

    visible: false
    width: Math.min(parent ? parent.width - 32 : 400, row.implicitWidth + 32)
    height: row.implicitHeight + 20
    radius: Neu.radius
    color: Neu.accent
    border.color: Neu.ink
    border.width: Neu.borderWidth

    Timer { id: hideTimer; onTriggered: snack.hide() }

    RowLayout {
        id: row
        anchors { fill: parent; leftMargin: 16; rightMargin: 8 }
        Label {
            objectName: "snackBarText"
            Layout.fillWidth: true
            text: snack.text
            wrapMode: Text.Wrap
            color: Neu.onAccent
            font.weight: Font.DemiBold
        }
        Button {
            objectName: "snackBarAction"
            visible: snack.actionText.length > 0
            text: snack.actionText
            flat: true
            onClicked: {
                if (snack.actionPage.length > 0)
                    Router.push(snack.actionPage, snack.actionProperties)
                else
                    Router.openUrl(snack.actionUrl)
                snack.hide()
            }
        }
        ToolButton {
            visible: snack.actionText.length > 0
            icon.source: AppIcons.source("close")
            icon.color: Neu.onAccent
            text: qsTr("Dismiss")
            display: AbstractButton.IconOnly
            onClicked: snack.hide()
        }
    }
}
