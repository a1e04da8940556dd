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
            currentIndex: tabs.currentIndex
            onCurrentIndexChanged: tabs.currentIndex = currentIndex
            Repeater {
                model: tabs.labels
                TabButton {
                    objectName: "browseTab_" + index
                    text: modelData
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
