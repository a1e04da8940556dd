#pragma once

// The real QML screens offscreen, bound to a test's registry: load a screen of the app's module
// into a window, find items by objectName, click and type.
#include "core/registry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <memory>

namespace wavelorn::testing {

class QmlHarness
{
public:
    explicit QmlHarness(Registry &registry, QSize size = {420, 720});
    ~QmlHarness();

    // Loads qrc:/Wavelorn/App/<name>.qml (a file of the app's module) filling the window.
    QQuickItem *load(const QString &name, const QVariantMap &properties = {});
    // Loads QML text that imports the app's module (for small wrappers around a component).
    QQuickItem *loadInline(const QByteArray &qml, const QVariantMap &properties = {});

    QQmlEngine &engine() { return *m_engine; }
    // A singleton of the app's module ("Router", "Account"), made on first use.
    QObject *singleton(const char *name);
    QQuickWindow &window() { return *m_window; }
    QQuickItem *root() const { return m_root; }

    // The first object with this objectName anywhere under the window (popups included), or null.
    QObject *find(const QString &objectName) const;
    QQuickItem *item(const QString &objectName) const { return qobject_cast<QQuickItem *>(find(objectName)); }
    // Visible items with this objectName (delegates of lists, repeated rows).
    QList<QQuickItem *> visibleItems(const QString &objectName) const;
    // Visible and effectively shown (all ancestors visible, non-zero size).
    static bool isShown(const QQuickItem *item);

    // Clicks the centre of the item; false when it is missing or not shown.
    bool click(QQuickItem *item);
    bool click(const QString &objectName) { return click(item(objectName)); }
    void typeText(const QString &text);
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Lets bindings, polish and layouts settle.
    void settle(int ms = 30);
    // Errors and warnings QML printed while loading.
    QStringList warnings() const { return m_warnings; }

private:
    QQuickItem *adopt(QObject *created);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    QStringList m_warnings;
};

} // namespace wavelorn::testing
