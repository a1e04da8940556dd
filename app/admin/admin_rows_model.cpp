/*
 * Hands each row to the view as one whole map and replaces the rows by comparing their "key"
 * entries.
 */
#include "admin/admin_rows_model.h"

namespace wavelorn {

namespace {

QVariant keyOf(const QVariantMap &row)
{
    return row.value(QStringLiteral("key"));
}

} // namespace

QVariant AdminRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != RowRole)
        return {};
    return m_rows.at(index.row());
}

void AdminRowsModel::setRows(QList<QVariantMap> rows)
{
    // Taken before replaceRows() changes m_rows, so that countChanged is sent only when the number
    // of rows differs.
    const qsizetype oldCount = m_rows.size();
    for (int row : replaceRows(std::move(rows), keyOf))
        Q_EMIT dataChanged(index(row), index(row), {RowRole});
    if (oldCount != m_rows.size())
        Q_EMIT countChanged();
}

} // namespace wavelorn
