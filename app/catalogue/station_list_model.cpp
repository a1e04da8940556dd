/*
 * Maps the stations of a paged list to QML roles, computing the play URL, place label and tag list
 * whenever a view asks for them. The rows come from the base class through items(); the only state
 * added here is the list of place names to omit. Changing that list alters no station, only the
 * label role of the rows.
 */
#include "catalogue/station_list_model.h"

namespace wavelorn {

QVariant StationListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RadioStation &s = items()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return s.name;
    case StationRole:
        return QVariant::fromValue(s);
    case StationUuidRole:
        return s.stationuuid;
    case FaviconRole:
        return s.favicon;
    case PlayUrlRole:
        return s.playUrl();
    // Depends on m_omitPlaces as well as on the station, which is why setOmitPlaces() has to
    // announce a data change.
    case PlaceLabelRole:
        return s.placeLabelOmitting(m_omitPlaces);
    case TagListRole:
        return s.tagList();
    case CodecRole:
        return s.codec;
    case BitrateRole:
        return s.bitrate;
    case CountryCodeRole:
        return s.countrycode;
    case IsOwnRole:
        return s.isOwn();
    default:
        return {};
    }
}

QHash<int, QByteArray> StationListModel::roleNames() const
{
    return {
        {StationRole, "station"},       {StationUuidRole, "stationuuid"}, {NameRole, "name"},
        {FaviconRole, "favicon"},       {PlayUrlRole, "playUrl"},         {PlaceLabelRole, "placeLabel"},
        {TagListRole, "tagList"},       {CodecRole, "codec"},             {BitrateRole, "bitrate"},
        {CountryCodeRole, "countrycode"}, {IsOwnRole, "isOwn"},
    };
}

void StationListModel::setOmitPlaces(const QStringList &omit)
{
    if (omit == m_omitPlaces)
        return;
    m_omitPlaces = omit;
    Q_EMIT omitPlacesChanged();
    // With no rows the last index would be row -1, which is invalid, so the signal is skipped.
    // Naming the one role spares views from rereading the others.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {PlaceLabelRole});
}

QVariantList StationListModel::stations() const
{
    QVariantList list;
    list.reserve(items().size());
    for (const RadioStation &s : items())
        list.append(QVariant::fromValue(s));
    return list;
}

} // namespace wavelorn
