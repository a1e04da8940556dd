#pragma once

#include "config/nav_config.h"
#include "core/qml_registry.h"

#include <QQmlEngine>

namespace wavelorn {

// The tabs of the browse screen: one per configured browse section, in order. The selection
// belongs to the set of sections: when that set changes, the tabs start again at the first.
class BrowseTabsModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(QStringList labels READ labels NOTIFY sectionsChanged)
    Q_PROPERTY(QStringList kinds READ kinds NOTIFY sectionsChanged)
    Q_PROPERTY(QStringList sources READ sources NOTIFY sectionsChanged)
    Q_PROPERTY(QString key READ key NOTIFY sectionsChanged)
    Q_PROPERTY(bool scrollable READ scrollable NOTIFY sectionsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
public:
    // From this many tabs on, the bar scrolls and starts at the left instead of sharing the width.
    static constexpr int scrollingTabCount = 4;

    // What a section's tab holds, by its kind; an unknown kind is an empty tab.
    enum class Body { TopVoted, NamedCounts, Stations, Empty };
    Q_ENUM(Body)

    using RegistryBound::RegistryBound;

    Q_INVOKABLE static wavelorn::BrowseTabsModel::Body bodyOf(const QString &kind);
    // The station list kind of a "tag" or "country" section.
    Q_INVOKABLE static QString stationListKind(const QString &kind);

    QStringList labels() const;
    QStringList kinds() const;
    QStringList sources() const;
    QString key() const { return keyOf(m_sections); }
    bool scrollable() const { return scrolls(int(m_sections.size())); }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);

    static QString keyOf(const QList<BrowseSection> &sections);
    static bool scrolls(int count) { return count >= scrollingTabCount; }

    // Takes a new list of sections; a different key restarts at the first tab.
    void setSections(const QList<BrowseSection> &sections);

Q_SIGNALS:
    void sectionsChanged();
    void currentIndexChanged();

protected:
    void bind(Registry &registry) override;

private:
    QList<BrowseSection> m_sections;
    int m_currentIndex = 0;
    Subscription m_subscription;
};

} // namespace wavelorn
