import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: qsTr("Wavelorn")
    width: 1100
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    visible: true
}
