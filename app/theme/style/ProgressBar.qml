import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// A track like the slider's: paper outlined in ink, filled with accent.
T.ProgressBar {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: 200
        implicitHeight: 10
        Rectangle {
            width: control.indeterminate ? parent.width / 3 : control.position * parent.width
            height: parent.height
            radius: height / 2
            color: control.nt.sliderActiveTrack
            border.width: 1.5
            border.color: control.nt.sliderTrackOutline
            x: control.indeterminate ? slide.offset * (parent.width - width) : 0
            QtObject {
                id: slide
                property real offset: 0
                NumberAnimation on offset {
                    running: control.indeterminate && control.visible
                    from: 0; to: 1; duration: 900
                    loops: Animation.Infinite
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 10
        y: (control.height - height) / 2
        height: 10
        radius: height / 2
        color: control.nt.sliderInactiveTrack
        border.width: 1.5
        border.color: control.nt.sliderTrackOutline
    }
}
