import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The content of one browse tab, by the section's kind; any other kind is an empty tab.
Loader {
    id: root
    property string kind
    property string sectionSource

    property int body: BrowseTabsModel.Body.Empty
    property string stationListKind
    sourceComponent: body === BrowseTabsModel.Body.TopVoted ? topVoted
                   : body === BrowseTabsModel.Body.NamedCounts ? namedCounts
                   : body === BrowseTabsModel.Body.Stations ? paged : empty

    Component { id: topVoted; TopVotedList { } }
    Component { id: namedCounts; NamedCountList { kind: root.kind } }
    Component {
        id: paged
        Item {
            StationListSource {
                id: sectionList
                kind: root.stationListKind
                key: root.sectionSource
            }
            StationPagedList {
                objectName: "browseSectionList"
                anchors.fill: parent
                stationModel: sectionList.model
            }
        }
    }
    Component { id: empty; Item { } }
}
