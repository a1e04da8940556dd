/*
 * Filters stations by the text of a search field. Both entry points normalize the text once and
 * share matchesNormalized(), so a single check and a filtered list agree.
 */
#include "mystations/my_stations_filter.h"

#include "catalogue/list_filter.h"

namespace wavelorn::myStationsFilter {

namespace {

// Expects a filter that listFilter::normalize() has already treated; one matching field is enough.
bool matchesNormalized(const RadioStation &station, const QString &filter)
{
    return listFilter::matches(station.name, filter) || listFilter::matches(station.tags, filter)
        || listFilter::matches(station.country, filter) || listFilter::matches(station.url, filter);
}

} // namespace

bool matches(const RadioStation &station, const QString &fieldText)
{
    return matchesNormalized(station, listFilter::normalize(fieldText));
}

QList<RadioStation> apply(const QList<RadioStation> &stations, const QString &fieldText)
{
    const QString filter = listFilter::normalize(fieldText);
    // A filter that normalizes to nothing keeps the whole list without testing each station.
    if (filter.isEmpty())
        return stations;
    QList<RadioStation> kept;
    for (const RadioStation &station : stations)
        if (matchesNormalized(station, filter))
            kept.append(station);
    return kept;
}

} // namespace wavelorn::myStationsFilter
