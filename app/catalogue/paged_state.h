#pragma once

#include "core/errors.h"

#include <QList>

#include <exception>
#include <optional>

namespace wavelorn {

// Items equal in every field. Records whose operator== only compares identity (stations)
// offer identical(); a list must still see an edited item as a change.
template<typename T>
bool pagedItemIdentical(const T &a, const T &b)
{
    if constexpr (requires { a.identical(b); })
        return a.identical(b);
    else
        return a == b;
}

template<typename T>
bool pagedItemsIdentical(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!pagedItemIdentical(a[i], b[i]))
            return false;
    return true;
}

// What a paged list holds: the items of the pages loaded so far, in order, and how loading goes.
template<typename T>
struct PagedState
{
    QList<T> items;
    bool isLoading = true;      // the first page is being fetched
    bool isLoadingMore = false; // a further page is being fetched
    bool hasMore = true;        // another page may exist
    std::exception_ptr error;   // the failure of the last fetch

    static PagedState initial() { return PagedState(); }

    bool hasError() const { return bool(error); }
    QString errorMessage() const { return error ? errorText(error) : QString(); }

    // The fields a copy may replace; what is not given keeps its value. isLoading is always
    // kept, and clearError drops the error whatever error says.
    struct Changes
    {
        std::optional<QList<T>> items;
        std::optional<bool> isLoadingMore;
        std::optional<bool> hasMore;
        std::optional<std::exception_ptr> error;
        bool clearError = false;
    };
    PagedState copyWith(Changes changes) const
    {
        PagedState next = *this;
        if (changes.items)
            next.items = std::move(*changes.items);
        if (changes.isLoadingMore)
            next.isLoadingMore = *changes.isLoadingMore;
        if (changes.hasMore)
            next.hasMore = *changes.hasMore;
        if (changes.clearError)
            next.error = nullptr;
        else if (changes.error)
            next.error = *changes.error;
        return next;
    }

    friend bool operator==(const PagedState &a, const PagedState &b)
    {
        return a.isLoading == b.isLoading && a.isLoadingMore == b.isLoadingMore && a.hasMore == b.hasMore
            && a.error == b.error && pagedItemsIdentical(a.items, b.items);
    }
};

} // namespace wavelorn
