import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// The countries or the tags of the browse tabs, with a filter field for long lists.
Item {
    id: root
    property alias kind: source.kind
    objectName: "namedCountList"

    NamedCountSource { id: source }

    BusyIndicator {
        objectName: "namedCountProgress"
        anchors.centerIn: parent
        visible: source.loading
        running: visible
    }
    Label {
        objectName: "namedCountError"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: source.errorText.length > 0
        text: StationText.errorLine(source.errorText)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !source.loading && source.errorText.length === 0

        TextField {
            id: filter
            objectName: "listFilter"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: source.model.showsFilter
            placeholderText: qsTr("Filter")
            Accessible.name: qsTr("Filter")
            leftPadding: 32
            rightPadding: clearFilter.visible ? 40 : 12
            onTextChanged: source.model.filterText = text
            AppIcon {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 18
            }
            ToolButton {
                id: clearFilter
                objectName: "listFilterClear"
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
                onClicked: filter.clear()
            }
        }

        ListView {
            id: list
            objectName: "namedCountRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: source.model
            ScrollBar.vertical: ScrollBar { }
            delegate: ItemDelegate {
                objectName: "namedCountRow"
                width: list.width
                Accessible.name: StationText.countRowName(model.name, "", model.stationcount)
                onClicked: {
                    const target = source.targetAt(index)
                    if (target.page)
                        Router.push(target.page, target.properties)
                }
                contentItem: RowLayout {
                    Label {
                        objectName: "namedCountName"
                        Layout.fillWidth: true
                        text: model.name
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "namedCountCount"
                        text: model.stationcount
                        opacity: 0.7
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
