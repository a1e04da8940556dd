#pragma once

#include "core/keyed_list_model.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace wavelorn {

// The rows of an admin list as maps (role "row"), each with a "key". A new list that keeps the
// rows before and after a changed stretch changes only that stretch, so the view keeps its place.
class AdminRowsModel : public KeyedListModel<QVariantMap>
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override { return {{RowRole, "row"}}; }
    int count() const { return rowCount(); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(QList<QVariantMap> rows);

Q_SIGNALS:
    void countChanged();
};

} // namespace wavelorn
