import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The chart categories as a strip of chips: "All", then one per category; the chosen one is
// filled.
ListView {
    id: root
    required property PodcastsScreenModel screen

    objectName: "podcastCategoryChips"
    orientation: ListView.Horizontal
    spacing: 6
    leftMargin: 16
    rightMargin: 16
    implicitHeight: 44
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: [""].concat(screen.categories)
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Categories")

    delegate: Button {
        required property string modelData
        readonly property bool all: modelData === ""
        readonly property bool selected: all ? root.screen.chosenCategory === "" : root.screen.chosenCategory === modelData
        objectName: all ? "podcastChip_all" : "podcastChip_" + modelData
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        // A button reads "&" as a mnemonic marker: "Health & Fitness" must be written doubled.
        text: all ? qsTr("All") : modelData.replace(/&/g, "&&")
        Accessible.name: all ? qsTr("All") : modelData
        outlined: !selected
        checkable: false
        font.pixelSize: 12
        topPadding: 4
        bottomPadding: 4
        leftPadding: 12
        rightPadding: 12
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: selected
        onClicked: all ? root.screen.clearCategory() : root.screen.chooseCategory(modelData)
    }
}
