#pragma once

#include "catalogue/paged_list_controller.h"
#include "catalogue/paged_list_model_base.h"
#include "core/registry.h"

namespace wavelorn {

// The rows of one paged-list provider entry for QML. While the model lives it keeps the entry
// alive (an auto-dispose list would otherwise be dropped); when the entry is rebuilt, the rows
// follow the new controller. Appended pages become inserted rows, an edited item a changed row,
// removed items removed rows; anything else resets the model. The registry must outlive it.
template<typename T>
class PagedListModel : public PagedListModelBase
{
public:
    using Controller = PagedListController<T>;
    using Entry = NotifierProvider<Controller>;

    PagedListModel(Registry &registry, const Entry &entry, QObject *parent = nullptr)
        : PagedListModelBase(parent), m_registry(&registry), m_entry(&entry), m_alive(registry.aliveWatch())
    {
        m_subscription = registry.listen(
            entry, [this](const std::optional<PagedState<T>> &, const PagedState<T> &next) { apply(next); }, true);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    const QList<T> &items() const { return m_items; }
    const T *itemAt(int row) const { return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr; }

protected:
    void requestMore() override
    {
        if (AliveFlag::alive(m_alive))
            m_registry->read(m_entry->notifier())->loadMore();
    }
    void requestReload() override
    {
        if (AliveFlag::alive(m_alive))
            m_registry->invalidate(*m_entry);
    }

private:
    void apply(const PagedState<T> &next)
    {
        const int before = int(m_items.size());
        applyRows(next.items);
        setStatus(next.isLoading, next.isLoadingMore, !next.hasMore, next.errorMessage());
        if (before != m_items.size())
            Q_EMIT countChanged();
    }

    void applyRows(const QList<T> &next)
    {
        const qsizetype old = m_items.size();
        if (next.size() >= old && std::equal(m_items.cbegin(), m_items.cend(), next.cbegin(), pagedItemIdentical<T>)) {
            if (next.size() > old) {
                beginInsertRows({}, int(old), int(next.size() - 1));
                m_items = next;
                endInsertRows();
            }
            return;
        }
        if (next.size() == old) {
            qsizetype first = -1, last = -1;
            for (qsizetype i = 0; i < old; ++i) {
                if (!pagedItemIdentical(m_items[i], next[i])) {
                    first = first < 0 ? i : first;
                    last = i;
                }
            }
            m_items = next;
            Q_EMIT dataChanged(index(int(first)), index(int(last)));
            return;
        }
        if (next.size() < old && removeMissing(next))
            return;
        beginResetModel();
        m_items = next;
        endResetModel();
    }

    // When next is the current rows with some taken out, removes those rows (last run first).
    bool removeMissing(const QList<T> &next)
    {
        QList<std::pair<int, int>> runs; // first and last row of each removed run
        qsizetype j = 0;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (j < next.size() && pagedItemIdentical(m_items[i], next[j])) {
                ++j;
                continue;
            }
            if (!runs.isEmpty() && runs.last().second == i - 1)
                runs.last().second = int(i);
            else
                runs.append({int(i), int(i)});
        }
        if (j != next.size())
            return false;
        for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
            beginRemoveRows({}, it->first, it->second);
            m_items.remove(it->first, it->second - it->first + 1);
            endRemoveRows();
        }
        return true;
    }

    Registry *m_registry;
    const Entry *m_entry;
    AliveFlag::Watch m_alive;
    Subscription m_subscription;
    QList<T> m_items;
};

} // namespace wavelorn
