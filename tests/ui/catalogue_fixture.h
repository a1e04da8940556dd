#pragma once

// Catalogue screens against the scripted service: JSON of stations, places and countries, the
// pages the screens ask the router for, and the configuration's browse sections.
#include "async_test.h"
#include "catalogue/place_ref.h"
#include "catalogue/radio_station.h"
#include "config/config_providers.h"
#include "shell/router.h"
#include "ui_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QSignalSpy>

namespace wavelorn::testing {

inline QJsonObject stationJson(const QString &id, const QString &name, const QJsonObject &extra = {})
{
    QJsonObject s{{QStringLiteral("stationuuid"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(id)},
                  {QStringLiteral("country"), QStringLiteral("Germany")},
                  {QStringLiteral("countrycode"), QStringLiteral("DE")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}

inline QByteArray stationsJson(int count, const QString &prefix)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(stationJson(QStringLiteral("%1-%2").arg(prefix).arg(i), QStringLiteral("%1 %2").arg(prefix).arg(i)));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

inline void routeJson(UiFixture &f, const QString &path, const QByteArray &json, int status = 200)
{
    f.service.route("GET", path, ScriptedHttpPeer::Reply::json(status, json));
}

// Serves this configuration document (single quotes stand for double quotes) and fetches it.
inline void serveConfigDocument(UiFixture &f, const char *document)
{
    QByteArray json(document);
    json.replace('\'', '"');
    f.service.route("GET", QStringLiteral("/api/config"), ScriptedHttpPeer::Reply::json(200, json));
    await(f.registry->read(remoteConfigProvider.notifier())->refresh());
    f.ui->settle();
}

// Loads a screen filling the window.
inline QQuickItem *loadScreen(UiFixture &f, const QString &name, const QVariantMap &properties = {})
{
    QQuickItem *root = f.ui->load(name, properties);
    if (root) {
        root->setSize(f.ui->window().size());
        f.ui->settle();
    }
    return root;
}

inline QQuickItem *loadInlineScreen(UiFixture &f, const QByteArray &qml, const QVariantMap &properties = {})
{
    QQuickItem *root = f.ui->loadInline(qml, properties);
    if (root) {
        root->setSize(f.ui->window().size());
        f.ui->settle();
    }
    return root;
}

inline Router *routerOf(UiFixture &f)
{
    return f.ui->engine().singletonInstance<Router *>(qmlTypeId("Wavelorn.App", 1, 0, "Router"));
}

// The page name and properties of the last push.
struct Pushes
{
    explicit Pushes(UiFixture &f) : spy(routerOf(f), &Router::pushRequested) {}
    QString lastPage() const
    {
        return spy.isEmpty() ? QString() : spy.last().at(0).toUrl().fileName().chopped(4);
    }
    QVariantMap lastProperties() const { return spy.isEmpty() ? QVariantMap() : spy.last().at(1).toMap(); }
    QSignalSpy spy;
};

// Items by objectName through the item tree: delegates of repeaters and views have no QObject
// parent to be found by.
inline void collectItems(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collectItems(child, name, out);
}

inline QList<QQuickItem *> allItems(UiFixture &f, const QString &name)
{
    QList<QQuickItem *> found;
    collectItems(f.ui->window().contentItem(), name, found);
    return found;
}

inline QList<QQuickItem *> shownItems(UiFixture &f, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : allItems(f, name)) {
        if (QmlHarness::isShown(item))
            found << item;
    }
    return found;
}

inline QQuickItem *firstItem(UiFixture &f, const QString &name)
{
    return allItems(f, name).value(0);
}

inline bool shown(UiFixture &f, const char *name)
{
    return !shownItems(f, QString::fromLatin1(name)).isEmpty();
}

// The text of the first shown item of that name (else of the first one at all).
inline QString textOf(UiFixture &f, const char *name)
{
    const QString n = QString::fromLatin1(name);
    const QQuickItem *item = shownItems(f, n).value(0, firstItem(f, n));
    return item ? item->property("text").toString() : QString();
}

// The app icon a button shows ("star" for qrc:/Wavelorn/App/icons/star.svg), "" for none.
inline QString iconNameOf(UiFixture &f, const char *name)
{
    const QString n = QString::fromLatin1(name);
    QQuickItem *item = shownItems(f, n).value(0, firstItem(f, n));
    const QUrl source = item ? QQmlProperty::read(item, QStringLiteral("icon.source")).toUrl() : QUrl();
    return source.fileName().chopped(source.fileName().endsWith(QLatin1String(".svg")) ? 4 : 0);
}

inline bool clickShown(UiFixture &f, const QString &name, int index = 0)
{
    return f.ui->click(shownItems(f, name).value(index));
}

} // namespace wavelorn::testing
