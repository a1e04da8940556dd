import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The player bar's reminder that playback will stop: the time left, or "ep".
Frame {
    objectName: "sleepTimerChip"
    visible: sleep.active
    padding: 2
    leftPadding: 6
    rightPadding: 6
    Accessible.name: sleep.heading

    SleepTimerModel { id: sleep; ticking: true }

    RowLayout {
        spacing: 4
        AppIcon { name: "timer"; size: 14 }
        Label {
            objectName: "sleepTimerChipText"
            text: sleep.remainingText
            font.pixelSize: 12
        }
    }
}
