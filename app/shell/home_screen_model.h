/*
 * Declares the model a QML home screen binds to: tab ids with matching labels, one selected index
 * and a search mode. The index refers to a position in the ids, so tab updates may move it, and
 * assignments outside the list are ignored. The search text changes immediately, whereas the query
 * derived from it is set later through a timer.
 */
#pragma once

#include "core/qml_registry.h"
#include "core/scheduler.h"

#include <QQmlEngine>

namespace wavelorn {

// The home screen's state: its tabs from the configuration, the selected one, and search mode
// with the debounced query.
class HomeScreenModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(QStringList tabIds READ tabIds NOTIFY tabsChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY tabsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString currentTab READ currentTab NOTIFY currentIndexChanged)
    Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
public:
    // Counted from the last edit of the text, not from the first.
    static constexpr Duration searchDebounce = std::chrono::milliseconds(180);
    // The tab controller starts with this many tabs, at the first.
    static constexpr int initialTabCount = 3;

    enum class TabBody { Browse, MyStations, Recordings };
    Q_ENUM(TabBody)

    using RegistryBound::RegistryBound;

    // The enum is written fully qualified so that the meta-object system finds the type by its
    // name.
    Q_INVOKABLE static wavelorn::HomeScreenModel::TabBody tabBody(const QString &id);

    QStringList tabIds() const { return m_tabIds; }
    QStringList tabLabels() const;
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    // value() gives an empty string when the index has no tab, as with an empty list.
    QString currentTab() const { return m_tabIds.value(m_currentIndex); }
    bool searching() const { return m_searching; }
    void setSearching(bool on);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

Q_SIGNALS:
    void tabsChanged();
    void currentIndexChanged();
    void searchingChanged();
    void searchTextChanged();

protected:
    void bind(Registry &registry) override;

private:
    void updateTabs();
    void maybeMoveToMyStations();
    void commitQuery(const QString &query);

    QStringList m_tabIds;
    // The count the index was last fitted to; updateTabs compares against it.
    int m_tabCount = initialTabCount;
    int m_currentIndex = 0;
    // Never reset, so the automatic move happens at most once in the model's life.
    bool m_movedToMyStations = false;
    bool m_searching = false;
    // The text as typed; only the committed query is trimmed.
    QString m_searchText;
    Timer m_debounce;
    // Held as a member because the callbacks use this model.
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
