import QtQuick
import QtQuick.Controls
import Wavelorn.App

// The content of one browse tab, by the section's kind; any other kind is an empty tab.
Loader {
    id: root
    property string kind
    property string sectionSource

    sourceComponent: kind === "topVoted" ? topVoted
                   : kind === "countries" || kind === "tags" ? namedCounts
                   : kind === "tag" || kind === "country" ? paged : empty

    Component { id: topVoted; TopVotedList { } }
    Component { id: namedCounts; NamedCountList { kind: root.kind } }
    Component {
        id: paged
        Item {
            StationListSource {
                id: sectionList
                kind: root.kind === "tag" ? "byTag" : "byCountry"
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
