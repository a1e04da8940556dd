import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// Track 6 high with rounded ends, active part accent, inactive paper (or inactiveTrackColor),
// both outlined in ink; the thumb a circle of radius 9 in accent with a hard ink shadow.
T.Slider {
    id: control

    readonly property var nt: NeuSurface.onAccent ? Neu.accentTheme : Neu.theme
    property color inactiveTrackColor: nt.sliderInactiveTrack
    // Qt's accessibility bridge reads a slider's range under these names, not from/to.
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)

    padding: 6
    opacity: enabled ? 1 : 0.45

    handle: Item {
        objectName: "sliderThumb"
        implicitWidth: control.nt.sliderThumbSize
        implicitHeight: control.nt.sliderThumbSize
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))

        Rectangle {
            anchors.centerIn: parent
            width: 2 * control.nt.sliderThumbRadius + 16
            height: width
            radius: width / 2
            color: control.nt.sliderOverlay
            visible: control.pressed || control.visualFocus
        }
        Rectangle {
            x: (parent.width - width) / 2 + control.nt.sliderThumbShadowOffset
            y: (parent.height - height) / 2 + control.nt.sliderThumbShadowOffset
            width: 2 * control.nt.sliderThumbRadius
            height: width
            radius: width / 2
            color: control.nt.sliderThumbShadow
        }
        Rectangle {
            anchors.centerIn: parent
            width: 2 * control.nt.sliderThumbRadius
            height: width
            radius: width / 2
            color: control.nt.sliderThumbFill
            border.width: 2
            border.color: control.nt.sliderThumbOutline
        }
    }

    background: Item {
        implicitWidth: control.horizontal ? 200 : control.nt.sliderThumbSize
        implicitHeight: control.horizontal ? control.nt.sliderThumbSize : 200
        x: control.leftPadding + (control.horizontal ? 0 : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : 0)
        width: control.horizontal ? control.availableWidth : implicitWidth
        height: control.horizontal ? implicitHeight : control.availableHeight

        Rectangle {
            objectName: "sliderTrack"
            x: control.horizontal ? 0 : (parent.width - width) / 2
            y: control.horizontal ? (parent.height - height) / 2 : 0
            width: control.horizontal ? parent.width : control.nt.sliderTrackHeight
            height: control.horizontal ? control.nt.sliderTrackHeight : parent.height
            radius: control.nt.sliderTrackRadius
            color: control.inactiveTrackColor
            border.width: 1.5
            border.color: control.nt.sliderTrackOutline

            Rectangle {
                objectName: "sliderActiveTrack"
                x: control.horizontal && control.mirrored ? parent.width - width : 0
                y: control.horizontal ? 0 : control.visualPosition * parent.height
                width: control.horizontal ? control.position * parent.width : parent.width
                height: control.horizontal ? parent.height : (1 - control.position) * parent.height
                radius: parent.radius
                color: control.nt.sliderActiveTrack
                border.width: 1.5
                border.color: control.nt.sliderTrackOutline
            }
        }
    }
}
