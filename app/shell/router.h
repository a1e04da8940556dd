#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

namespace wavelorn {

class Registry;

// Page navigation and application-wide messages for the screens. The app root connects the
// signals to its page stack and message area; screens only ask.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Not default-constructible on purpose: Qt 6.4 makes a singleton with a default constructor
    // rather than through create(), and that one would know no registry.
    explicit Router(Registry *registry, QObject *parent = nullptr);
    static Router *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // Opens a page of the app's module by its component name ("StationDetailScreen").
    Q_INVOKABLE void push(const QString &page, const QVariantMap &properties = {});
    // Opens a named route ("/settings") or a place route ("/browse/de/de-be"); false when the
    // name leads nowhere.
    Q_INVOKABLE bool openRoute(const QString &name);
    // Replaces the current page with an administration route's page (the admin section menu);
    // false for anyone but an administrator.
    Q_INVOKABLE bool replaceRoute(const QString &name);
    Q_INVOKABLE void back();
    Q_INVOKABLE void popToFirst();
    // A short message at the foot of the window; 0 ms keeps it until dismissed.
    Q_INVOKABLE void showMessage(const QString &text, int durationMs = 4000);
    // A message with an action that opens a page of the app ("Edit" opens the editor).
    Q_INVOKABLE void showActionMessage(const QString &text, int durationMs, const QString &actionText,
                                       const QString &page, const QVariantMap &properties = {});
    // Takes down the message shown now (one that said "working on it", say).
    Q_INVOKABLE void hideMessage();
    // Opens a link in the system browser; false when nothing could open it.
    Q_INVOKABLE bool openUrl(const QUrl &url);

    // The page and its properties for a route name; empty page when the name leads nowhere.
    struct Target
    {
        QString page;
        QVariantMap properties;
    };
    static Target resolve(const QString &routeName);
    // The administration's routes, for callers that know the listener is an administrator.
    static Target resolveAdmin(const QString &routeName);

Q_SIGNALS:
    void pushRequested(const QUrl &page, const QVariantMap &properties);
    void replaceRequested(const QUrl &page, const QVariantMap &properties);
    void backRequested();
    void popToFirstRequested();
    void messageRequested(const QString &text, int durationMs);
    void messageHideRequested();
    void actionMessageRequested(const QString &text, int durationMs, const QString &actionText, const QString &page,
                                const QVariantMap &properties);

private:
    Registry *m_registry;
};

} // namespace wavelorn
