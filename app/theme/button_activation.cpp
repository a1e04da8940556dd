/*
 * Reaches buttons through property and method names instead of a C++ type, so QML controls that
 * offer those names can be pressed alike.
 */
#include "theme/button_activation.h"

#include <QVariant>

namespace wavelorn {

void ButtonActivation::activate(QObject *button)
{
    // A missing property reads as false, so an object without "enabled" is left alone.
    if (!button || !button->property("enabled").toBool())
        return;
    const bool checkable = button->property("checkable").toBool();
    const bool keepsChecked = button->property("checked").toBool() && button->property("autoExclusive").toBool();
    // Toggling comes first so that handlers of clicked() read the new checked state.
    if (checkable && !keepsChecked)
        QMetaObject::invokeMethod(button, "toggle");
    QMetaObject::invokeMethod(button, "clicked");
}

bool ButtonActivation::keepsKey(int key, bool keyboardFocus)
{
    return (key == Qt::Key_Space && keyboardFocus) || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace wavelorn
