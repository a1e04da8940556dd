import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The admin sections, in the app bar of every admin screen; the current one is disabled and
// choosing another replaces this page with it.
ToolButton {
    id: root
    property string current: "home"

    objectName: "adminSectionMenu"
    icon.source: AppIcons.source("more")
    text: qsTr("Admin sections")
    display: AbstractButton.IconOnly
    ToolTip.text: text
    ToolTip.visible: hovered
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "adminSectionList"
        y: root.height
        Repeater {
            model: [
                {section: "home", route: "/admin", label: qsTr("Admin home"), icon: "home"},
                {section: "dups", route: "/admin/dups", label: qsTr("Duplicates"), icon: "copy"},
                {section: "candidates", route: "/admin/candidates", label: qsTr("FCC wikidata"), icon: "radar"},
                {section: "stations", route: "/admin/stations", label: qsTr("Editorial lists"), icon: "edit"},
                {section: "config", route: "/admin/config", label: qsTr("Client config"), icon: "settings"}
            ]
            MenuItem {
                objectName: "adminSection_" + modelData.section
                text: modelData.label
                icon.source: AppIcons.source(modelData.icon)
                enabled: modelData.section !== root.current
                onTriggered: Router.replaceRoute(modelData.route)
            }
        }
    }
}
