/*
 * Turns the configured browse sections into parallel lists for the tab bar and keeps the selected
 * index. Navigation config reaches setSections through the listener made in bind, and setSections
 * decides whether the selection survives. The lists share the order of m_sections, so one index
 * fits them all.
 */
#include "catalogue/browse_tabs_model.h"

#include "config/config_providers.h"

namespace wavelorn {

QStringList BrowseTabsModel::labels() const
{
    QStringList list;
    for (const BrowseSection &s : m_sections)
        list << s.label();
    return list;
}

QStringList BrowseTabsModel::kinds() const
{
    QStringList list;
    for (const BrowseSection &s : m_sections)
        list << s.kind;
    return list;
}

QStringList BrowseTabsModel::sources() const
{
    QStringList list;
    for (const BrowseSection &s : m_sections)
        list << s.sourceOrEmpty();
    return list;
}

QString BrowseTabsModel::keyOf(const QList<BrowseSection> &sections)
{
    // Order counts: the same ids in another order give another key.
    QStringList ids;
    for (const BrowseSection &s : sections)
        ids << s.id();
    return ids.join(QLatin1Char('|'));
}

void BrowseTabsModel::setCurrentIndex(int index)
{
    // With no sections every index is refused and the selection stays as it is.
    if (index == m_currentIndex || index < 0 || index >= m_sections.size())
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void BrowseTabsModel::setSections(const QList<BrowseSection> &sections)
{
    if (sections == m_sections)
        return;
    // The keys are compared before m_sections is overwritten. A change that leaves the ids and
    // their order alone, such as one in a label only, updates the tabs but keeps the selection.
    const bool restart = keyOf(sections) != keyOf(m_sections);
    m_sections = sections;
    Q_EMIT sectionsChanged();
    if (restart && m_currentIndex != 0) {
        m_currentIndex = 0;
        Q_EMIT currentIndexChanged();
    }
}

void BrowseTabsModel::bind(Registry &registry)
{
    m_subscription = registry.listen(
        navConfigProvider, [this](const auto &, const NavConfig &nav) { setSections(nav.browseSections); }, true);
}

BrowseTabsModel::Body BrowseTabsModel::bodyOf(const QString &kind)
{
    if (kind == QLatin1String("topVoted"))
        return Body::TopVoted;
    if (kind == QLatin1String("countries") || kind == QLatin1String("tags"))
        return Body::NamedCounts;
    if (kind == QLatin1String("tag") || kind == QLatin1String("country"))
        return Body::Stations;
    return Body::Empty;
}

QString BrowseTabsModel::stationListKind(const QString &kind)
{
    // Any kind other than "tag" gives "byCountry", so call this only for kinds that bodyOf maps to
    // Stations.
    return kind == QLatin1String("tag") ? QStringLiteral("byTag") : QStringLiteral("byCountry");
}

} // namespace wavelorn
