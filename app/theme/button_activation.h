#pragma once

#include <QObject>
#include <QQmlEngine>

namespace wavelorn {

// What the style's buttons and rows do for the keyboard and screen readers beyond Qt 6.4's own
// handling: there, Return and a screen reader's "press" do nothing on a button, and a window
// shortcut on Space wins over the focused button.
class ButtonActivation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Presses the button as a click would: toggles a checkable one (a checked exclusive one stays
    // checked), then emits clicked().
    Q_INVOKABLE static void activate(QObject *button);
    // Keys a focused button keeps from the window's shortcuts: those that press it. Space only
    // while the keyboard is on it: after a click it stays the player's play/pause key.
    Q_INVOKABLE static bool keepsKey(int key, bool keyboardFocus);
};

} // namespace wavelorn
