import QtQuick
import QtQuick.Controls
import Wavelorn.App

// A station's tags as compact chips; each opens the stations of its tag.
Flow {
    id: root
    property var tags: []
    // At most this many chips; 0 shows all.
    property int maximum: 0
    property int alignment: Qt.AlignLeft

    objectName: "stationTagChips"
    spacing: 6
    layoutDirection: alignment === Qt.AlignRight ? Qt.RightToLeft : Qt.LeftToRight

    Repeater {
        model: root.maximum > 0 ? root.tags.slice(0, root.maximum) : root.tags
        Button {
            objectName: "stationTagChip"
            text: modelData
            font.pixelSize: 12
            topPadding: 4
            bottomPadding: 4
            leftPadding: 10
            rightPadding: 10
            ToolTip.text: StationText.tagTooltip(modelData)
            ToolTip.visible: hovered
            onClicked: Router.push("StationCollectionScreen", {title: modelData, listKind: "byTag", listKey: modelData})
        }
    }
}
