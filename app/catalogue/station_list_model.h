#pragma once

#include "catalogue/paged_list_model.h"
#include "catalogue/radio_station.h"

namespace wavelorn {

// A paged station list for QML. Besides the station's own fields, rows carry the derived values
// a station row shows (play URL, place label, tag list) and the whole record as `station`.
class StationListModel : public PagedListModel<RadioStation>
{
    Q_OBJECT
    // Place names the rows' place labels leave out (the place the list is about).
    Q_PROPERTY(QStringList omitPlaces READ omitPlaces WRITE setOmitPlaces NOTIFY omitPlacesChanged)

public:
    enum Role {
        StationRole = Qt::UserRole + 1,
        StationUuidRole,
        NameRole,
        FaviconRole,
        PlayUrlRole,
        PlaceLabelRole,
        TagListRole,
        CodecRole,
        BitrateRole,
        CountryCodeRole,
        IsOwnRole,
    };
    Q_ENUM(Role)

    using PagedListModel::PagedListModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList omitPlaces() const { return m_omitPlaces; }
    void setOmitPlaces(const QStringList &omit);

    // The stations loaded so far: the play context of a row.
    Q_INVOKABLE QVariantList stations() const;

Q_SIGNALS:
    void omitPlacesChanged();

private:
    QStringList m_omitPlaces;
};

} // namespace wavelorn
