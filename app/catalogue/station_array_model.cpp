/*
 * Serves a complete station list to QML as a flat model that is replaced as a whole. It borrows
 * the role numbers of StationListModel, so code using those roles can read either model, though
 * only a subset is answered here. setList() is the one place that changes the rows, and data() and
 * stations() read from the same stored list.
 */
#include "catalogue/station_array_model.h"

#include "catalogue/station_list_model.h"

namespace wavelorn {

// An invalid or out-of-range index, or a role outside this subset, yields an invalid QVariant.
QVariant StationArrayModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RadioStation &s = m_stations[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case StationListModel::NameRole:
        return s.name;
    case StationListModel::StationRole:
        return QVariant::fromValue(s);
    case StationListModel::StationUuidRole:
        return s.stationuuid;
    case StationListModel::FaviconRole:
        return s.favicon;
    case StationListModel::PlaceLabelRole:
        return s.placeLabel();
    case StationListModel::IsOwnRole:
        return s.isOwn();
    default:
        return {};
    }
}

QHash<int, QByteArray> StationArrayModel::roleNames() const
{
    return {{StationListModel::StationRole, "station"}, {StationListModel::StationUuidRole, "stationuuid"},
            {StationListModel::NameRole, "name"},       {StationListModel::FaviconRole, "favicon"},
            {StationListModel::PlaceLabelRole, "placeLabel"}, {StationListModel::IsOwnRole, "isOwn"}};
}

void StationArrayModel::setList(const QList<RadioStation> &stations)
{
    // Compared before the assignment, since afterwards both sizes would be equal; countChanged
    // then goes out once the reset is complete.
    const bool countChanges = stations.size() != m_stations.size();
    beginResetModel();
    m_stations = stations;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

QVariantList StationArrayModel::stations() const
{
    QVariantList list;
    list.reserve(m_stations.size());
    for (const RadioStation &s : m_stations)
        list.append(QVariant::fromValue(s));
    return list;
}

} // namespace wavelorn
