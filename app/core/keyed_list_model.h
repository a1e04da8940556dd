#pragma once

#include <QAbstractListModel>
#include <QList>

namespace wavelorn {

// A list model whose rows are replaced as a whole: the rows kept at both ends (same key) stay,
// only the stretch between them is removed and inserted, so a view keeps its place.
template<typename Row>
class KeyedListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // The kept rows whose contents changed, for dataChanged with the subclass's roles.
    template<typename KeyOf>
    QList<int> replaceRows(QList<Row> rows, KeyOf keyOf)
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
            if (!(m_rows[i] == rows[i]))
                changed << int(i);
        for (qsizetype i = 0; i < tail; ++i)
            if (!(m_rows[oldCount - 1 - i] == rows[newCount - 1 - i]))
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
        return changed;
    }

    QList<Row> m_rows;
};

} // namespace wavelorn
