#pragma once

#include "catalogue/paged_state.h"
#include "core/generation.h"
#include "core/notifier.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace wavelorn {

// Holds one list that the service delivers in pages of a fixed size: fetches the first page on
// creation and further pages on loadMore(). A page shorter than the page size ends the list.
// At most one fetch runs at a time, so offsets never overlap; a fetch that lands after the
// controller was disposed changes nothing. To start over, make a new controller (invalidate
// its provider).
template<typename T>
class PagedListController : public Notifier<PagedState<T>>
{
public:
    // Given (limit, offset); whatever it captures is kept alive until its fetch ends.
    using Fetch = std::function<QCoro::Task<QList<T>>(int limit, int offset)>;
    static constexpr int defaultPageSize = 50;

    explicit PagedListController(Fetch fetch, int pageSize = defaultPageSize, QObject *parent = nullptr)
        : Notifier<PagedState<T>>(PagedState<T>::initial(), parent), m_fetch(std::move(fetch)), m_pageSize(pageSize)
    {
        loadInitial();
    }

    int pageSize() const { return m_pageSize; }
    bool isBusy() const { return m_busy; }

    // Called once, by the constructor.
    void loadInitial() { runInitial(); }

    // Fetches the next page unless a fetch runs or the list is complete. An earlier failure
    // does not stop it: this is also the retry.
    void loadMore()
    {
        const PagedState<T> &now = this->state();
        if (m_busy || !now.hasMore || now.isLoading)
            return;
        runMore();
    }

    template<typename Test>
    void replaceWhere(Test test, T item)
    {
        QList<T> items = this->state().items;
        for (T &existing : items) {
            if (test(existing)) {
                existing = std::move(item);
                this->setState(this->state().copyWith({.items = std::move(items)}));
                return;
            }
        }
    }

    template<typename Test>
    void removeWhere(Test test)
    {
        QList<T> items = this->state().items;
        if (items.removeIf(test) > 0)
            this->setState(this->state().copyWith({.items = std::move(items)}));
    }

private:
    QCoro::Task<> runInitial()
    {
        if (m_busy)
            co_return;
        m_busy = true;
        this->setState(PagedState<T>::initial());
        // Keep the fetch (and what it holds) alive in this frame: the controller may go first.
        Fetch fetch = m_fetch;
        const int pageSize = m_pageSize;
        const AliveFlag::Watch alive = m_alive.watch();
        PagedState<T> next;
        try {
            QList<T> page = co_await fetch(pageSize, 0);
            next.hasMore = page.size() == pageSize;
            next.items = std::move(page);
        } catch (...) {
            next.hasMore = false;
            next.error = std::current_exception();
        }
        if (!AliveFlag::alive(alive))
            co_return;
        m_busy = false;
        if (!this->mounted())
            co_return;
        next.isLoading = false;
        next.isLoadingMore = false;
        this->setState(std::move(next));
    }

    QCoro::Task<> runMore()
    {
        m_busy = true;
        this->setState(this->state().copyWith({.isLoadingMore = true, .clearError = true}));
        Fetch fetch = m_fetch;
        const int pageSize = m_pageSize;
        const int offset = int(this->state().items.size());
        const AliveFlag::Watch alive = m_alive.watch();
        std::optional<QList<T>> page;
        std::exception_ptr error;
        try {
            page = co_await fetch(pageSize, offset);
        } catch (...) {
            error = std::current_exception();
        }
        if (!AliveFlag::alive(alive))
            co_return;
        m_busy = false;
        if (!this->mounted())
            co_return;
        if (page) {
            const bool more = page->size() == pageSize;
            QList<T> items = this->state().items;
            items.append(std::move(*page));
            this->setState(
                this->state().copyWith({.items = std::move(items), .isLoadingMore = false, .hasMore = more}));
        } else {
            this->setState(this->state().copyWith({.isLoadingMore = false, .error = error}));
        }
    }

    Fetch m_fetch;
    int m_pageSize;
    bool m_busy = false;
    AliveFlag m_alive;
};

} // namespace wavelorn
