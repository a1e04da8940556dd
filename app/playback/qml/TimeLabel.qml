import QtQuick
import QtQuick.Controls
import Wavelorn.App

// A clock text ("1:05", "1:02:05", or "1:05.3" with tenths); unknown (negative) shows "--:--".
Label {
    property real timeMs: -1
    property bool tenths: false

    text: TimeFormat.clock(timeMs, tenths)
    font.pixelSize: 12
}
