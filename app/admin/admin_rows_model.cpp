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
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && keyOf(m_rows[head]) == keyOf(rows[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && keyOf(m_rows[oldCount - 1 - tail]) == keyOf(rows[newCount - 1 - tail]))
        ++tail;
    QList<int> changed;
    for (qsizetype i = 0; i < head; ++i)
        if (m_rows[i] != rows[i])
            changed << int(i);
    for (qsizetype i = 0; i < tail; ++i)
        if (m_rows[oldCount - 1 - i] != rows[newCount - 1 - i])
            changed << int(newCount - 1 - i);
    const qsizetype removed = oldCount - head - tail;
    const qsizetype inserted = newCount - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        m_rows.remove(head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted - 1));
        for (qsizetype i = 0; i < inserted; ++i)
            m_rows.insert(head + i, rows[head + i]);
        endInsertRows();
    }
    m_rows = std::move(rows);
    for (int row : std::as_const(changed))
        Q_EMIT dataChanged(index(row), index(row), {RowRole});
    if (oldCount != newCount)
        Q_EMIT countChanged();
}

} // namespace wavelorn
