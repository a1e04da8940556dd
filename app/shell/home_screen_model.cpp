/*
 * Keeps the tabs, the selection and the search query in step with the registry. Changes to the
 * navigation configuration or the recordings flag go through updateTabs, which rebuilds the ids
 * and fits the index; store changes lead to maybeMoveToMyStations. Typed text is shown at once but
 * reaches searchQueryProvider through commitQuery after a pause.
 */
#include "shell/home_screen_model.h"

#include "account/account_providers.h"
#include "catalogue/radio_providers.h"
#include "config/config_providers.h"
#include "core/core_providers.h"
#include "shell/home_tabs.h"

#include <QTimer>

namespace wavelorn {

QStringList HomeScreenModel::tabLabels() const
{
    QStringList labels;
    for (const QString &id : m_tabIds)
        labels << HomeTabs::label(id);
    return labels;
}

void HomeScreenModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(
        navConfigProvider, [this](const auto &, const NavConfig &) { updateTabs(); }));
    m_subscriptions.push_back(registry.listen(
        flagProvider(QStringLiteral("recordings")), [this](const auto &, const bool &) { updateTabs(); }));
    m_subscriptions.push_back(
        registry.listen(storeProvider, [this](const auto &, const auto &) { maybeMoveToMyStations(); }));
    // Fills the tabs for the first time, as the listeners stand for later changes.
    updateTabs();
}

void HomeScreenModel::updateTabs()
{
    const QStringList next = HomeTabs::ids(registry()->read(navConfigProvider),
                                           registry()->read(flagProvider(QStringLiteral("recordings"))));
    if (next == m_tabIds)
        return;
    const int oldIndex = m_currentIndex;
    m_tabIds = next;
    // The index is fitted only when the count differs: going from three tabs to two with index 2
    // selected gives 1. A list of equal length keeps the index, even if its ids differ.
    if (int(next.size()) != m_tabCount) {
        m_tabCount = int(next.size());
        m_currentIndex = HomeTabs::indexAfterCountChange(m_currentIndex, m_tabCount);
    }
    Q_EMIT tabsChanged();
    // Emitted after tabsChanged, so receivers already have the new list when they look up the
    // index.
    if (oldIndex != m_currentIndex)
        Q_EMIT currentIndexChanged();
    maybeMoveToMyStations();
}

void HomeScreenModel::setCurrentIndex(int index)
{
    if (index == m_currentIndex || index < 0 || index >= m_tabIds.size())
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void HomeScreenModel::maybeMoveToMyStations()
{
    if (m_movedToMyStations || !registry())
        return;
    const bool authenticated = registry()->read(storeProvider.notifier())->isOidcAuthenticated();
    if (HomeTabs::myStationsMoveTarget(m_tabIds, m_currentIndex, authenticated) < 0)
        return;
    // Set before the timer runs, so further store or tab changes cannot schedule a second move.
    m_movedToMyStations = true;
    // After the frame, so that the tab bar shows the move.
    QTimer::singleShot(0, this, [this]() {
        // Worked out again because the tabs or the selection may have changed since scheduling. If
        // the listener has picked another tab meanwhile, the result is -1 and that choice stands.
        const int target = HomeTabs::myStationsMoveTarget(m_tabIds, m_currentIndex, true);
        if (target >= 0)
            setCurrentIndex(target);
    });
}

void HomeScreenModel::setSearching(bool on)
{
    if (on == m_searching)
        return;
    m_searching = on;
    if (!on) {
        // Leaving search drops the pending commit and sets the empty query at once, without the
        // delay.
        m_debounce.cancel();
        if (!m_searchText.isEmpty()) {
            m_searchText.clear();
            Q_EMIT searchTextChanged();
        }
        commitQuery(QString());
    }
    Q_EMIT searchingChanged();
}

void HomeScreenModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (!registry())
        return;
    auto &scheduler = *registry()->read(schedulerProvider);
    // A new edit replaces the pending timer, so edits at 0, 100 and 200 ms lead to one commit at
    // 380 ms. The text is read and trimmed when the timer fires, while the field keeps its spaces.
    m_debounce = Timer::singleShot(scheduler, searchDebounce, this, [this]() { commitQuery(m_searchText.trimmed()); });
}

void HomeScreenModel::commitQuery(const QString &query)
{
    if (registry())
        registry()->read(searchQueryProvider.notifier()).setState(query);
}

// An unknown id falls to Recordings, as it does in HomeTabs::label.
HomeScreenModel::TabBody HomeScreenModel::tabBody(const QString &id)
{
    if (id == QLatin1String("browse"))
        return TabBody::Browse;
    return id == QLatin1String("myStations") ? TabBody::MyStations : TabBody::Recordings;
}

} // namespace wavelorn
