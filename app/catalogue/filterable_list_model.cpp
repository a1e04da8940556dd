/*
 * Filters a source list by a label and tells the view how many rows remain and whether the filter
 * field should show. The two follow different models: the count listens to this proxy's own row
 * signals, while the field's visibility listens to the unfiltered source. Setters store the new
 * value, announce it and then recompute what depends on it, and both update methods emit only on a
 * real change, so extra calls to them do no harm.
 */
#include "catalogue/filterable_list_model.h"

#include "catalogue/list_filter.h"

namespace wavelorn {

FilterableListModel::FilterableListModel(QObject *parent)
    : QSortFilterProxyModel(parent), m_threshold(listFilter::defaultThreshold)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &FilterableListModel::updateCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &FilterableListModel::updateCount);
    connect(this, &QAbstractItemModel::modelReset, this, &FilterableListModel::updateCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &FilterableListModel::updateCount);
}

void FilterableListModel::setSourceModel(QAbstractItemModel *source)
{
    // Without this the former source would go on triggering updateShowsFilter after it has been
    // replaced.
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QSortFilterProxyModel::setSourceModel(source);
    if (source) {
        // Whether the field shows depends on the whole list, whatever the filter keeps.
        connect(source, &QAbstractItemModel::rowsInserted, this, &FilterableListModel::updateShowsFilter);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &FilterableListModel::updateShowsFilter);
        connect(source, &QAbstractItemModel::modelReset, this, &FilterableListModel::updateShowsFilter);
        connect(source, &QAbstractItemModel::layoutChanged, this, &FilterableListModel::updateShowsFilter);
    }
    // Changing the source can alter the total without any row signal from the new one, so both
    // values are brought up to date here. This also covers a null source, whose total is 0.
    updateShowsFilter();
    updateCount();
}

void FilterableListModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    Q_EMIT filterTextChanged();
    // The raw text is kept for the field and the normalized one for matching. An edit that
    // normalizes to the same filter is announced but does not filter the rows again.
    const QString filter = listFilter::normalize(text);
    if (filter == m_filter)
        return;
    m_filter = filter;
    invalidateRowsFilter();
    updateCount();
}

void FilterableListModel::setLabelRole(const QByteArray &roleName)
{
    if (roleName == m_labelRole)
        return;
    m_labelRole = roleName;
    Q_EMIT labelRoleChanged();
    // The same filter may accept other rows once it reads another role.
    invalidateRowsFilter();
    updateCount();
}

void FilterableListModel::setThreshold(int threshold)
{
    if (threshold == m_threshold)
        return;
    m_threshold = threshold;
    Q_EMIT thresholdChanged();
    updateShowsFilter();
}

bool FilterableListModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // An empty filter accepts every row without reading its label.
    if (m_filter.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return listFilter::matches(index.data(resolvedLabelRole()).toString(), m_filter);
}

int FilterableListModel::resolvedLabelRole() const
{
    if (!m_labelRole.isEmpty() && sourceModel()) {
        // roleNames maps numbers to names, so this looks up the number by name. It is done at each
        // use, so the name may be set before the source is. An unknown name falls back to the
        // display role.
        const QList<int> roles = sourceModel()->roleNames().keys(m_labelRole);
        if (!roles.isEmpty())
            return roles.first();
    }
    return Qt::DisplayRole;
}

void FilterableListModel::updateShowsFilter()
{
    // Counts the source's top-level rows, not the filtered ones; otherwise typing a narrow filter
    // could hide the very field it was typed into.
    const int total = sourceModel() ? sourceModel()->rowCount() : 0;
    const bool shows = listFilter::showsField(total, m_threshold);
    if (shows == m_showsFilter)
        return;
    m_showsFilter = shows;
    Q_EMIT showsFilterChanged();
}

void FilterableListModel::updateCount()
{
    // rowCount is this proxy's, after filtering. Comparing it with the last announced count keeps
    // a reset or layout change with the same number of rows quiet.
    const int now = rowCount();
    if (now == m_lastCount)
        return;
    m_lastCount = now;
    Q_EMIT countChanged();
}

} // namespace wavelorn
