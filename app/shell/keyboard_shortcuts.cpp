/*
 * Derives both the bindings and the displayed list from one static table. Each row ties a command
 * to its keys and a description; sequences collects keys by command in portable form, and rows
 * turns each table row into a display entry in native form. A command may have more than one row,
 * so a change to the table affects both results.
 */
#include "shell/keyboard_shortcuts.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace wavelorn {

namespace {

struct ShortcutRow
{
    KeyboardShortcuts::Command command;
    QList<QKeySequence> keys;
    // Source text only: QT_TRANSLATE_NOOP marks it for extraction, and rows() translates it on
    // each call.
    const char *action;
    // How many of the keys the list shows: the rest are other names of the same key.
    qsizetype listed = -1;
};

// Portable names read the same on each platform and in each language, unlike native ones.
QList<QKeySequence> keysOf(std::initializer_list<const char *> portable)
{
    QList<QKeySequence> keys;
    for (const char *key : portable)
        keys << QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText);
    return keys;
}

// In the order the About screen lists them.
const QList<ShortcutRow> &shortcutTable()
{
    using C = KeyboardShortcuts::Command;
    // Built on the first call rather than at program start, as keyBindings asks the running
    // platform for its standard keys.
    static const QList<ShortcutRow> table{
        {C::PlayPause, keysOf({"Space"}), QT_TRANSLATE_NOOP("KeyboardShortcuts", "Play or pause")},
        {C::PlayPause, keysOf({"Toggle Media Play/Pause", "Media Play", "Media Pause"}),
         QT_TRANSLATE_NOOP("KeyboardShortcuts", "Play or pause (media key)"), 1},
        {C::Stop, keysOf({"Media Stop"}), QT_TRANSLATE_NOOP("KeyboardShortcuts", "Stop (media key)")},
        {C::Search, QKeySequence::keyBindings(QKeySequence::Find), QT_TRANSLATE_NOOP("KeyboardShortcuts", "Search stations")},
        {C::Back, keysOf({"Esc"}), QT_TRANSLATE_NOOP("KeyboardShortcuts", "Go back, close the search or a dialog")},
        {C::Menu, keysOf({"F10"}), QT_TRANSLATE_NOOP("KeyboardShortcuts", "Open the menu")},
        {C::Reload, QKeySequence::keyBindings(QKeySequence::Refresh),
         QT_TRANSLATE_NOOP("KeyboardShortcuts", "Reload My Stations")},
        {C::Save, QKeySequence::keyBindings(QKeySequence::Save),
         QT_TRANSLATE_NOOP("KeyboardShortcuts", "Save the station you edit")},
    };
    return table;
}

} // namespace

QStringList KeyboardShortcuts::sequences(Command command)
{
    QStringList out;
    for (const ShortcutRow &row : shortcutTable()) {
        // The search goes on after a match: PlayPause gathers Space from one row and three media
        // keys from the next.
        if (row.command != command)
            continue;
        for (const QKeySequence &key : row.keys)
            out << key.toString(QKeySequence::PortableText);
    }
    return out;
}

QVariantList KeyboardShortcuts::rows()
{
    QVariantList out;
    for (const ShortcutRow &row : shortcutTable()) {
        QStringList keys;
        // A negative count lists all keys. The media row has 1, so only the first of its three
        // keys is shown, though all three are bound. The count must not exceed the number of keys.
        for (const QKeySequence &key : row.keys.first(row.listed < 0 ? row.keys.size() : row.listed))
            keys << key.toString(QKeySequence::NativeText);
        out.append(QVariantMap{{QStringLiteral("keys"), keys.join(QStringLiteral(", "))},
                               {QStringLiteral("action"), QCoreApplication::translate("KeyboardShortcuts", row.action)}});
    }
    return out;
}

} // namespace wavelorn
