import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The rows of one place level: "All stations in …", the filter for long levels, one row per
// child, and the stations that belong to no child.
ColumnLayout {
    id: root
    property var level
    property int indent: 0

    spacing: 0

    ItemDelegate {
        objectName: "placeAllStations"
        Layout.fillWidth: true
        leftPadding: 12 + root.indent
        onClicked: Router.push("StationCollectionScreen", root.level.allStations)
        Accessible.name: StationText.countRowName(root.level.allStationsLabel, "", root.level.stationcount)
        contentItem: RowLayout {
            spacing: 8
            AppIcon { name: "music-note"; size: 20 }
            Label {
                objectName: "placeAllStationsLabel"
                Layout.fillWidth: true
                text: root.level.allStationsLabel
                elide: Text.ElideRight
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            Label {
                text: root.level.stationcount
                opacity: 0.7
                Accessible.ignored: true
            }
        }
    }

    TextField {
        id: filter
        objectName: "placeFilter"
        Layout.fillWidth: true
        Layout.leftMargin: 8 + root.indent
        Layout.rightMargin: 8
        visible: root.level.showsFilter
        placeholderText: qsTr("Filter")
        Accessible.name: qsTr("Filter")
        leftPadding: 32
        text: root.level.filterText
        onTextEdited: root.level.filterText = text
        AppIcon {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
        }
        ToolButton {
            objectName: "placeFilterClear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: filter.text.length > 0
            icon.source: AppIcons.source("close")
            icon.width: 18
            icon.height: 18
            text: qsTr("Clear")
            display: AbstractButton.IconOnly
            ToolTip.text: text
            ToolTip.visible: hovered
            onClicked: root.level.filterText = ""
        }
    }

    Repeater {
        model: root.level.children
        PlaceChildRow {
            Layout.fillWidth: true
            level: root.level
            indent: root.indent
            key: model.key
            name: model.name
            subtitle: model.subtitle
            stationcount: model.stationcount
            isRegion: model.isRegion
            expanded: model.expanded
            place: model.place
            omit: model.omit
        }
    }

    RowLayout {
        objectName: "placeOther"
        Layout.fillWidth: true
        Layout.leftMargin: 12 + root.indent
        Layout.rightMargin: 12
        Layout.topMargin: 12
        visible: root.level.showsOther
        Label {
            objectName: "placeOtherHeading"
            Layout.fillWidth: true
            text: root.level.otherHeading
            font.weight: Font.Bold
        }
        Label {
            objectName: "placeOtherCount"
            text: root.level.otherCount
            opacity: 0.7
        }
    }
    Loader {
        objectName: "placeOtherStations"
        Layout.fillWidth: true
        active: root.level.showsOther
        visible: active
        sourceComponent: InlineStations {
            place: root.level.otherPlace
            omit: root.level.levelTrail
            indent: root.indent
            emptyText: qsTr("Nothing here")
        }
    }
}
