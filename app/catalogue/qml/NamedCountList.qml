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
            leftPadding: 32
            rightPadding: clearFilter.visible ? 40 : 12
            onTextChanged: source.model.filterText = text
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "🔍"
            }
            ToolButton {
                id: clearFilter
                objectName: "listFilterClear"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: filter.text.length > 0
                icon.name: "edit-clear"
                text: "✕"
                display: AbstractButton.TextOnly
                ToolTip.text: qsTr("Clear")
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
                    }
                    Label {
                        objectName: "namedCountCount"
                        text: model.stationcount
                        opacity: 0.7
                    }
                }
            }
        }
    }
}
