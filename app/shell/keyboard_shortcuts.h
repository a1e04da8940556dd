#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace wavelorn {

// The app's keyboard shortcuts from one table: the key sequences the screens' Shortcut items
// bind, and the list the About screen shows, so that the two cannot differ.
class KeyboardShortcuts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    // Each: {keys, action} with the keys as this platform writes them ("Ctrl+F").
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    using QObject::QObject;

    enum class Command { PlayPause, Stop, Search, Back, Menu, Reload, Save };
    Q_ENUM(Command)

    // What a Shortcut binds for the command (portable key names).
    Q_INVOKABLE static QStringList sequences(wavelorn::KeyboardShortcuts::Command command);
    static QVariantList rows();
};

} // namespace wavelorn
