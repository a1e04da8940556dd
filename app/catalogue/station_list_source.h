#pragma once

#include "catalogue/place_ref.h"
#include "catalogue/radio_providers.h"
#include "catalogue/station_list_model.h"
#include "core/qml_registry.h"

#include <QPointer>
#include <QQmlEngine>

namespace wavelorn {

// The list models are made in C++; QML only reads them.
struct StationListModelForeign
{
    Q_GADGET
    QML_FOREIGN(wavelorn::StationListModel)
    QML_ANONYMOUS
};

// Makes the paged station list of one catalogue family entry for a screen:
// `StationListSource { kind: "byTag"; key: "jazz" }` gives `model`. Kinds: "byCountry",
// "byTag", "search" and "similar" (keyed by `key`), "byPlace" (keyed by `place`). A change of
// kind or key after binding switches to the new entry's list.
class StationListSource : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY inputChanged)
    // A PlaceRef; anything else is no place.
    Q_PROPERTY(QVariant place READ placeVariant WRITE setPlaceVariant NOTIFY inputChanged)
    Q_PROPERTY(QStringList omitPlaces READ omitPlaces WRITE setOmitPlaces NOTIFY omitPlacesChanged)
    Q_PROPERTY(wavelorn::StationListModel *model READ model NOTIFY modelChanged)
public:
    using RegistryBound::RegistryBound;

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    PlaceRef place() const { return m_place; }
    void setPlace(const PlaceRef &place);
    QVariant placeVariant() const { return QVariant::fromValue(m_place); }
    void setPlaceVariant(const QVariant &place) { setPlace(place.canConvert<PlaceRef>() ? place.value<PlaceRef>() : PlaceRef()); }
    QStringList omitPlaces() const { return m_omitPlaces; }
    void setOmitPlaces(const QStringList &omit);
    StationListModel *model() const { return m_model; }
    // Changes kind and key at once (no list is made for the pair in between).
    void select(const QString &kind, const QString &key);

    // The provider entry of a kind and key; null for an unknown kind.
    static const StationListProvider *entryFor(const QString &kind, const QString &key, const PlaceRef &place);

Q_SIGNALS:
    void inputChanged();
    void omitPlacesChanged();
    void modelChanged();

protected:
    void bind(Registry &registry) override;

private:
    void rebuild();

    QString m_kind;
    QString m_key;
    PlaceRef m_place;
    QStringList m_omitPlaces;
    const StationListProvider *m_entry = nullptr;
    QPointer<StationListModel> m_model;
};

} // namespace wavelorn
