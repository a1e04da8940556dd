/*
 * Turns a kind with a key or place into a provider entry, and that entry into a list model. Each
 * input setter ignores an equal value, otherwise stores it, emits inputChanged and calls
 * rebuild(). Until the object is bound rebuild() does nothing, so inputs can be set in any order
 * and bind() then builds from the final ones.
 */
#include "catalogue/station_list_source.h"

#include "catalogue/radio_providers.h"

namespace wavelorn {

void StationListSource::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT inputChanged();
    rebuild();
}

void StationListSource::setKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT inputChanged();
    rebuild();
}

// Setting kind and key one after the other would pass through a mixed pair: going from tag "jazz"
// to a search for "news" would first search for "jazz".
void StationListSource::select(const QString &kind, const QString &key)
{
    if (kind == m_kind && key == m_key)
        return;
    m_kind = kind;
    m_key = key;
    Q_EMIT inputChanged();
    rebuild();
}

void StationListSource::setPlace(const PlaceRef &place)
{
    if (place == m_place)
        return;
    m_place = place;
    Q_EMIT inputChanged();
    rebuild();
}

void StationListSource::setOmitPlaces(const QStringList &omit)
{
    if (omit == m_omitPlaces)
        return;
    m_omitPlaces = omit;
    Q_EMIT omitPlacesChanged();
    if (m_model)
        m_model->setOmitPlaces(omit);
}

// Kinds match exactly, including case. "byPlace" ignores the key and also needs a country code, so
// a default place gives null.
const StationListProvider *StationListSource::entryFor(const QString &kind, const QString &key, const PlaceRef &place)
{
    if (kind == QLatin1String("byCountry"))
        return &stationsByCountryProvider(key);
    if (kind == QLatin1String("byTag"))
        return &stationsByTagProvider(key);
    if (kind == QLatin1String("search"))
        return &searchResultsProvider(key);
    if (kind == QLatin1String("similar"))
        return &similarStationsProvider(key);
    if (kind == QLatin1String("byPlace") && !place.cc().isEmpty())
        return &stationsByPlaceProvider(place);
    return nullptr;
}

void StationListSource::bind(Registry &)
{
    rebuild();
}

void StationListSource::rebuild()
{
    if (!isBound())
        return;
    const StationListProvider *entry = entryFor(m_kind, m_key, m_place);
    // Entries are compared by address, so an input the current kind ignores, such as key under
    // "byPlace", keeps the model and its loaded rows.
    if (entry == m_entry && m_model)
        return;
    m_entry = entry;
    // The view may still hold the old rows during this change.
    if (m_model)
        m_model->deleteLater();
    m_model = entry ? new StationListModel(*registry(), *entry, this) : nullptr;
    // Applied before modelChanged so that views read the right place labels from the start.
    if (m_model)
        m_model->setOmitPlaces(m_omitPlaces);
    Q_EMIT modelChanged();
}

} // namespace wavelorn
