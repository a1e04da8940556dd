import QtQuick
import QtQuick.Templates as T
import Wavelorn.App

// A screen: the theme's page colour under its header, content and footer (the Basic style's
// window palette would stay light in the dark theme, under light text).
T.Page {
    id: control

    readonly property var nt: Neu.theme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    background: Rectangle {
        color: control.nt.pageBackground
    }
}
