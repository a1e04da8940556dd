#pragma once

#include "core/qml_registry.h"

#include <QQmlEngine>
#include <QVariantList>

namespace wavelorn {

struct DrawerEntry
{
    QString id;
    QString icon;
    QString label;
    QString route; // "" for the first page
};

// The drawer's entries in the configuration's order; Podcasts and Alarms only while their flags
// are on.
QList<DrawerEntry> drawerEntries(const QStringList &drawerIds, bool podcastsFlag, bool alarmsFlag = true);

// The side drawer's entries and who is signed in, for the drawer of any section.
class DrawerModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    // Each: {id, icon, label, route}
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool showAdmin READ showAdmin NOTIFY entriesChanged)
public:
    using RegistryBound::RegistryBound;

    QVariantList entries() const { return m_entries; }
    // Administrators only: hidden while the service has not said so.
    bool showAdmin() const { return m_showAdmin; }

Q_SIGNALS:
    void entriesChanged();

protected:
    void bind(Registry &registry) override;

private:
    void update();

    QVariantList m_entries;
    bool m_showAdmin = false;
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
