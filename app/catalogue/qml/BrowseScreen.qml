import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The "browse" tab of the home screen: one tab per configured browse section.
Item {
    id: root
    objectName: "browseScreen"

    BrowseTabsModel { id: tabs }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: bar
            objectName: "browseTabs"
            Layout.fillWidth: true
            // Kept in step both ways without a binding: rebuilt buttons leave the bar at no
            // tab, which the model refuses, so the bar is told the model's choice again.
            Component.onCompleted: currentIndex = tabs.currentIndex
            Connections {
                target: tabs
                function onCurrentIndexChanged() { bar.currentIndex = tabs.currentIndex }
                function onSectionsChanged() { Qt.callLater(() => bar.currentIndex = tabs.currentIndex) }
            }
            Repeater {
                model: tabs.labels
                TabButton {
                    objectName: "browseTab_" + index
                    text: modelData
                    onClicked: tabs.currentIndex = index
                    // An explicit width stops the bar from sharing its width out: it scrolls.
                    width: tabs.scrollable ? implicitWidth : undefined
                }
            }
        }

        StackLayout {
            objectName: "browseContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex
            Repeater {
                model: tabs.kinds
                BrowseSectionBody {
                    objectName: "browseBody_" + index
                    kind: modelData
                    body: tabs.bodyOf(modelData)
                    stationListKind: tabs.stationListKind(modelData)
                    sectionSource: tabs.sources[index] || ""
                    // Not StackLayout.isCurrentItem: Qt 6.4 never frees that attached object.
                    active: index === tabs.currentIndex
                }
            }
        }
    }
}
