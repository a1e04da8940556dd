#pragma once

#include "catalogue/radio_station.h"

#include <QAbstractListModel>
#include <QQmlEngine>

namespace wavelorn {

// A whole (unpaged) station list for QML, with the roles of StationListModel.
class StationArrayModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_stations.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    const QList<RadioStation> &list() const { return m_stations; }
    void setList(const QList<RadioStation> &stations);
    // The play context of a row.
    Q_INVOKABLE QVariantList stations() const;

Q_SIGNALS:
    void countChanged();

private:
    QList<RadioStation> m_stations;
};

} // namespace wavelorn
