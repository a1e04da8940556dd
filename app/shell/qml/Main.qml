import QtQuick
import QtQuick.Controls
import Wavelorn.App

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: qsTr("Wavelorn")
    width: 1100
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    color: Neu.paper
    // Qt's own dialogs (the file picker) draw selected rows with these: the theme's, not white on
    // pale blue.
    palette.highlight: Neu.accent
    palette.highlightedText: Neu.onAccent

    AppRootModel {
        id: root
        onSnackRequested: (text, durationMs, actionText, actionUrl) => snack.show(text, durationMs, actionText, actionUrl)
        // A ringing alarm comes to the front, whatever the window was doing.
        onAlarmRingingChanged: if (alarmRinging) { window.show(); window.raise(); window.requestActivate() }
    }

    Component.onCompleted: {
        const saved = root.savedWindowGeometry()
        if (saved.width > 0) {
            x = saved.x; y = saved.y; width = saved.width; height = saved.height
        }
    }
    onClosing: root.saveWindowGeometry(Qt.rect(x, y, width, height))

    Connections {
        target: Router
        function onPushRequested(page, properties) { stack.push(page, properties) }
        function onReplaceRequested(page, properties) { stack.replace(page, properties) }
        function onBackRequested() { if (stack.depth > 1) stack.pop() }
        function onPopToFirstRequested() { stack.pop(null) }
        function onMessageRequested(text, durationMs) { snack.show(text, durationMs, "", "") }
        function onMessageHideRequested() { snack.hide() }
        function onActionMessageRequested(text, durationMs, actionText, page, properties) {
            snack.show(text, durationMs, actionText, "", page, properties)
        }
    }

    SessionBanner {
        id: banner
        anchors { left: parent.left; right: parent.right; top: parent.top }
        shown: root.sessionBannerVisible
        onSignIn: root.signInFromBanner()
        onDismiss: root.dismissSessionBanner()
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors { left: parent.left; right: parent.right; top: banner.bottom; bottom: parent.bottom }
        initialItem: HomeScreen { id: home }
    }

    AppSnackBar {
        id: snack
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 72 }
    }

    Loader {
        objectName: "updateOverlayLayer"
        anchors.fill: parent
        active: Config.updateRequired
        sourceComponent: UpdateRequiredOverlay { }
    }

    // Above every page and overlay while an alarm rings; gone when it stops ringing.
    Loader {
        objectName: "ringScreenLayer"
        anchors.fill: parent
        active: root.alarmRinging
        focus: active
        sourceComponent: AlarmRingScreen { }
    }

    Shortcut {
        sequences: KeyboardShortcuts.sequences(KeyboardShortcuts.Command.PlayPause)
        onActivated: Player.togglePlayPause()
    }
    Shortcut {
        sequences: KeyboardShortcuts.sequences(KeyboardShortcuts.Command.Search)
        onActivated: { stack.pop(null); home.openSearch() }
    }
    Shortcut {
        sequences: KeyboardShortcuts.sequences(KeyboardShortcuts.Command.Back)
        onActivated: {
            // A page that goes back within itself first (a folder up, a selection cleared).
            const page = stack.currentItem
            if (stack.depth > 1) {
                if (!(page.handleBack && page.handleBack()))
                    stack.pop()
            } else {
                home.handleBack()
            }
        }
    }
    Shortcut {
        sequences: KeyboardShortcuts.sequences(KeyboardShortcuts.Command.Stop)
        onActivated: Player.stop()
    }
}
