import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

// "Candidate states": what each state means and how the resolver and the queue move them.
Dialog {
    id: root
    objectName: "candidateStatesHelp"
    title: qsTr("Candidate states")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : 600)
    modal: true
    standardButtons: Dialog.Close

    contentItem: ScrollView {
        id: scroll
        contentWidth: availableWidth
        ColumnLayout {
            width: scroll.availableWidth
            spacing: 8
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("A candidate is a Wikidata radio station with an FCC facility ID and, usually, a website. Every one has exactly one of these states; the nightly resolver and this queue move it between them.")
            }
            Repeater {
                model: [
                    [qsTr("Held for review"), qsTr("A live stream was found, but the stream's own name does not mention the call sign, so it might be a network feed or a sister station. Nothing is in the catalog yet. This is the default queue view: listen, then add it as-is, set a different stream by hand, or reject.")],
                    [qsTr("Not yet tried"), qsTr("Seeded from Wikidata and never processed, or reopened because the monthly seed found the website changed. The nightly resolver picks these up first.")],
                    [qsTr("No stream found"), qsTr("The resolver tried the call-sign probe and the website and found nothing live. The row records why (notes and History), counts the attempt, and sets a next-try date: 30 days after the first miss, then 90, then 180. A discoverer outage instead parks the row for one day with the attempt count unchanged. \"Resolve now\" ignores the wait.")],
                    [qsTr("Added to catalog"), qsTr("A catalog row was created from this candidate (source \"us-seed\"), either by the resolver when the identity check passed or by an admin from the held queue. From here the health sweep and the station editor own it. This is not the same thing as a user-station promotion in Editorial lists.")],
                    [qsTr("Matched existing"), qsTr("The stream found was already in the catalog, usually as a radio-browser station. No new row: the candidate links to the existing one, which gives that station an FCC facility ID for free.")],
                    [qsTr("Rejected"), qsTr("An admin parked it, with optional notes. The resolver skips it. It reopens only if the seed sees a new website or an admin hits \"Resolve now\".")]
                ]
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: modelData[0]; font.weight: Font.Bold }
                    Label { Layout.fillWidth: true; wrapMode: Text.Wrap; text: modelData[1] }
                }
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.italic: true
                text: qsTr("Not yet tried → resolver → Added or Matched (done), Held (waits for you), or No stream found (waits for its date). Anything that is not Added or Matched can be pushed back through the resolver, given a stream by hand, or rejected at any time.")
            }
        }
    }
}
