import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// Let playback stop by itself: after a while, or at the end of the episode. Every row closes it.
Drawer {
    id: root
    objectName: "sleepTimerSheet"
    accessibleName: sleep.heading
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(column.implicitHeight + 24, parent ? parent.height * 0.8 : 0)

    SleepTimerModel { id: sleep; ticking: root.visible }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.topMargin: 8
        spacing: 0
        RowLayout {
            Layout.leftMargin: 16
            Layout.bottomMargin: 4
            spacing: 8
            AppIcon { name: "timer"; size: 20 }
            Label {
                objectName: "sleepTimerHeading"
                text: sleep.heading
                font.weight: Font.Bold
                font.pixelSize: 16
            }
        }
        Repeater {
            model: sleep.choices
            delegate: ItemDelegate {
                required property int modelData
                objectName: "sleepChoice_" + modelData
                Layout.fillWidth: true
                text: sleep.choiceLabel(modelData)
                onClicked: { root.close(); sleep.choose(modelData) }
            }
        }
        ItemDelegate {
            objectName: "sleepEndOfEpisode"
            Layout.fillWidth: true
            visible: sleep.episodeLoaded
            text: qsTr("End of episode")
            onClicked: { root.close(); sleep.endOfEpisode() }
        }
        ItemDelegate {
            objectName: "sleepExtend"
            Layout.fillWidth: true
            visible: sleep.timerRunning
            text: qsTr("+15 minutes")
            onClicked: { root.close(); sleep.extend() }
        }
        ItemDelegate {
            objectName: "sleepCancel"
            Layout.fillWidth: true
            visible: sleep.active
            text: qsTr("Cancel timer")
            onClicked: { root.close(); sleep.cancel() }
        }
    }
}
