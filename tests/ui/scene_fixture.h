#pragma once

// Screens in the states a listener meets them, for the tests that walk every control of a
// screen: stations to list, the listener's own, a station playing; and the accessibility tree
// that Qt's bridge hands to screen readers.
#include "account/account_providers.h"
#include "catalogue_fixture.h"
#include "playback/audio_notifier.h"

#include <QAccessible>

namespace wavelorn::testing {

inline void signIn(UiFixture &f)
{
    f.registry->read(storeProvider.notifier())->setOidcTokens(QStringLiteral("access"), std::nullopt, QStringLiteral("refresh"));
    f.ui->settle();
}

inline QJsonObject ownStationJson(const QString &id, const QString &name)
{
    QJsonObject s = stationJson(id, name);
    s.insert(QStringLiteral("version"), QStringLiteral("1"));
    return s;
}

// The catalogue's top voted stations ("Top 0".."Top 2"), the countries and one station of the
// listener's own ("Mine").
inline void serveCatalogue(UiFixture &f)
{
    routeJson(f, QStringLiteral("/api/radio/stations/topvote/50"), stationsJson(3, QStringLiteral("Top")));
    routeJson(f, QStringLiteral("/api/radio/countries"),
              R"([{"name":"Germany","countrycode":"DE","stationcount":12},{"name":"France","countrycode":"FR","stationcount":1}])");
    routeJson(f, QStringLiteral("/api/my-stations"),
              QJsonDocument(QJsonArray{ownStationJson(QStringLiteral("mine"), QStringLiteral("Mine"))}).toJson());
    f.service.fallback([](const ScriptedHttpPeer::Request &) { return ScriptedHttpPeer::Reply::json(200, "[]"); });
}

inline RadioStation topStation(int index)
{
    return RadioStation::fromJson(stationJson(QStringLiteral("Top-%1").arg(index), QStringLiteral("Top %1").arg(index)));
}

// False when the engine was never asked to play.
inline bool startPlaying(UiFixture &f, const RadioStation &station)
{
    f.registry->read(audioPlayerProvider.notifier())->play(station, QList<RadioStation>{station, topStation(1)});
    // The service offers no relay: the player falls back to the station's own stream.
    if (!QTest::qWaitFor([&] { return f.engine && f.engine->calls().contains(QStringLiteral("play")); }))
        return false;
    f.engine->emitPlayerState(true, ProcessingState::Ready);
    f.ui->settle();
    return true;
}

// One node of the accessibility tree.
struct A11yNode
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    bool invisible = false;
    bool focused = false;
    QObject *object = nullptr;
    QList<A11yNode> children;

    // The first node (depth first) of that role and name, or null.
    const A11yNode *find(QAccessible::Role r, const QString &n) const
    {
        if (role == r && name == n)
            return this;
        for (const A11yNode &child : children) {
            if (const A11yNode *found = child.find(r, n))
                return found;
        }
        return nullptr;
    }
    QStringList childNames(QAccessible::Role r) const
    {
        QStringList names;
        for (const A11yNode &child : children) {
            if (child.role == r && !child.invisible)
                names << child.name;
        }
        return names;
    }
};

// The name a screen reader hears. A control made while accessibility is on takes its text (a
// page or popup its title) as its name when none is given; offscreen, accessibility turns on
// after the controls are made, so the walk reads the text the same way.
inline QString spokenName(QAccessibleInterface *iface)
{
    const QString given = iface->text(QAccessible::Name);
    if (!given.isEmpty() || !iface->object())
        return given;
    for (const char *property : {"text", "title"}) {
        const QVariant value = iface->object()->property(property);
        if (value.isValid())
            return value.toString();
    }
    return given;
}

inline A11yNode a11yNodeOf(QAccessibleInterface *iface)
{
    A11yNode node;
    if (!iface || !iface->isValid())
        return node;
    node.role = iface->role();
    node.name = spokenName(iface);
    node.description = iface->text(QAccessible::Description);
    node.invisible = iface->state().invisible;
    node.focused = iface->state().focused;
    node.object = iface->object();
    for (int i = 0; i < iface->childCount(); ++i)
        node.children << a11yNodeOf(iface->child(i));
    return node;
}

// The window's accessibility tree. Qt makes a control accessible when accessibility turns on,
// or when the control is made while it is on; offscreen nothing turns it on, so this does so
// again before each walk.
inline A11yNode accessibilityTree(UiFixture &f)
{
    QAccessible::setActive(true);
    f.ui->settle();
    return a11yNodeOf(QAccessible::queryAccessibleInterface(&f.ui->window()));
}

} // namespace wavelorn::testing
