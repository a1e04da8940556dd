import QtQuick
import QtQuick.Controls
import Wavelorn.App

// A link drawn as plain text: what it shows comes from the service, so it is never markup.
Label {
    id: root
    property string link
    textFormat: Text.PlainText
    font.underline: link.length > 0
    elide: Text.ElideRight
    Accessible.role: link.length > 0 ? Accessible.Link : Accessible.StaticText
    HoverHandler { enabled: root.link.length > 0; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: root.link.length > 0; onTapped: Router.openUrl(root.link) }
}
