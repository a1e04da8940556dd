/*
 * Turns the configured drawer ids into the rows the side drawer shows, each with an icon, a
 * translated label and a route. The model listens to the navigation configuration, the two feature
 * flags and the administrator state; a change in one of them rebuilds the whole list from the
 * current values, and the signal goes out only when the result differs.
 */
#include "account/drawer_model.h"

#include "admin/admin_providers.h"
#include "config/config_providers.h"

#include <QCoreApplication>

namespace wavelorn {

QList<DrawerEntry> drawerEntries(const QStringList &drawerIds, bool podcastsFlag, bool alarmsFlag)
{
    QList<DrawerEntry> entries;
    // An id that matches no branch, or whose flag is off, leaves no row: "podcasts", "radio",
    // "news" with podcasts off gives just Radio. Ids are not de-duplicated, so one listed twice
    // yields two rows.
    for (const QString &id : drawerIds) {
        if (id == QLatin1String("radio"))
            entries.append({id, QStringLiteral("radio"), QCoreApplication::translate("AppDrawer", "Radio"), QString()});
        else if (id == QLatin1String("podcasts") && podcastsFlag)
            entries.append({id, QStringLiteral("podcast"), QCoreApplication::translate("AppDrawer", "Podcasts"),
                            QStringLiteral("/podcasts")});
        else if (id == QLatin1String("alarms") && alarmsFlag)
            entries.append({id, QStringLiteral("alarm"), QCoreApplication::translate("AppDrawer", "Alarms"),
                            QStringLiteral("/alarms")});
        else if (id == QLatin1String("settings"))
            entries.append({id, QStringLiteral("settings"), QCoreApplication::translate("AppDrawer", "Settings"),
                            QStringLiteral("/settings")});
        else if (id == QLatin1String("about"))
            entries.append({id, QStringLiteral("info"), QCoreApplication::translate("AppDrawer", "About"),
                            QStringLiteral("/about")});
    }
    return entries;
}

void DrawerModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(navConfigProvider, [this](const auto &, const auto &) { update(); }));
    m_subscriptions.push_back(
        registry.listen(flagProvider(QStringLiteral("podcasts")), [this](const auto &, const auto &) { update(); }));
    m_subscriptions.push_back(
        registry.listen(flagProvider(QStringLiteral("alarms")), [this](const auto &, const auto &) { update(); }));
    m_subscriptions.push_back(registry.listen(isAdminProvider, [this](const auto &, const auto &) { update(); }));
    // Fills the list at once, without waiting for a first change.
    update();
}

void DrawerModel::update()
{
    QVariantList next;
    for (const DrawerEntry &e : drawerEntries(registry()->read(navConfigProvider).drawer,
                                              registry()->read(flagProvider(QStringLiteral("podcasts"))),
                                              registry()->read(flagProvider(QStringLiteral("alarms"))))) {
        next.append(QVariantMap{{QStringLiteral("id"), e.id},
                                {QStringLiteral("icon"), e.icon},
                                {QStringLiteral("label"), e.label},
                                {QStringLiteral("route"), e.route}});
    }
    const bool admin = isAdministrator(*registry());
    // Both properties share one signal, so a difference in either passes; an equal result stops
    // here and spares QML from reading the same rows again.
    if (next == m_entries && admin == m_showAdmin)
        return;
    m_entries = next;
    m_showAdmin = admin;
    Q_EMIT entriesChanged();
}

} // namespace wavelorn
