/*
 * Chooses how a failed fetch is tried again and signals a status change only when one of the four
 * values differs.
 */
#include "catalogue/paged_list_model_base.h"

namespace wavelorn {

void PagedListModelBase::retry()
{
    if (!hasError())
        return;
    // No rows together with atEnd marks a failed first page, for which the controller's loadMore
    // does nothing because hasMore is false.
    if (rowCount() == 0 && m_atEnd)
        requestReload();
    else
        requestMore();
}

void PagedListModelBase::setStatus(bool loading, bool loadingMore, bool atEnd, const QString &errorText)
{
    if (loading == m_loading && loadingMore == m_loadingMore && atEnd == m_atEnd && errorText == m_errorText)
        return;
    m_loading = loading;
    m_loadingMore = loadingMore;
    m_atEnd = atEnd;
    m_errorText = errorText;
    Q_EMIT statusChanged();
}

} // namespace wavelorn
