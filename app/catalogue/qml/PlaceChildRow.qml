import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// One child of a place level: tap to expand it (collapsing the others of its level). An
// expanded region shows its own level; an expanded city its stations.
ColumnLayout {
    id: root
    property var level
    property int indent: 0
    property string key
    property string name
    property string subtitle
    property int stationcount
    property bool isRegion
    property bool expanded
    property var place
    property var omit: []

    objectName: "placeChild"
    spacing: 0

    ItemDelegate {
        objectName: "placeChildRow"
        Layout.fillWidth: true
        leftPadding: 12 + root.indent
        onClicked: root.level.toggle(root.key)
        Accessible.name: StationText.countRowName(root.name, root.subtitle, root.stationcount)
        Accessible.description: root.expanded ? qsTr("Expanded") : qsTr("Collapsed")
        contentItem: RowLayout {
            spacing: 8
            AppIcon {
                objectName: "placeChildArrow"
                name: root.expanded ? "chevron-down" : "chevron-right"
                size: 20
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "placeChildName"
                    Layout.fillWidth: true
                    text: root.name
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Label {
                    objectName: "placeChildType"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: root.subtitle
                    font.pixelSize: 12
                    opacity: 0.7
                    Accessible.ignored: true
                }
            }
            Label {
                objectName: "placeChildCount"
                text: root.stationcount
                opacity: 0.7
                Accessible.ignored: true
            }
        }
    }

    // A region's body holds rows like this one: it is loaded by its file, as a type it would
    // make the two files depend on each other.
    Loader {
        objectName: "placeChildRegion"
        Layout.fillWidth: true
        active: root.expanded && root.isRegion
        visible: active
        onActiveChanged: {
            if (active)
                setSource("RegionBody.qml", {place: root.place, title: root.name, trail: root.level.levelTrail,
                                             indent: root.indent + 20})
            else
                source = ""
        }
    }
    Loader {
        objectName: "placeChildCity"
        Layout.fillWidth: true
        active: root.expanded && !root.isRegion
        visible: active
        sourceComponent: cityStations
    }

    Component {
        id: cityStations
        InlineStations {
            place: root.place
            omit: root.omit
            indent: root.indent + 20
        }
    }
}
