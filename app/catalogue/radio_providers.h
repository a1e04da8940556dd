#pragma once

#include "catalogue/paged_list_controller.h"
#include "catalogue/radio_api.h"
#include "core/registry.h"

#include <memory>

namespace wavelorn {

using StationList = PagedListController<RadioStation>;
using StationListProvider = NotifierProvider<StationList>;

// The catalogue client; rebuilt (and with it every list below) when its HTTP client changes.
extern const Provider<std::shared_ptr<RadioApi>> radioApiProvider;

// The access token that station search and similar stations send, "" when signed out. Read
// once when such a list is created.
extern const Provider<QString> stationSearchTokenProvider;

extern const FutureProvider<QList<RadioCountry>> countriesProvider;
extern const FutureProvider<QList<RadioTag>> tagsProvider;
extern const FutureProvider<QList<RadioStation>> topVotedProvider;
// The node of a country, or of a region when the place is one.
extern const Family<FutureProvider<PlaceNode>, PlaceRef> placesProvider;

// Paged station lists; each entry loads its first page as soon as it is created.
// Keyed by the country code, or by the country's name when it has no code.
extern const Family<StationListProvider, QString> stationsByCountryProvider;
extern const Family<StationListProvider, QString> stationsByTagProvider;
extern const Family<StationListProvider, PlaceRef> stationsByPlaceProvider;
// Keyed by the query text.
extern const Family<StationListProvider, QString> searchResultsProvider;
// Keyed by the stationuuid of the station the others resemble.
extern const Family<StationListProvider, QString> similarStationsProvider;

// The station search text of the home screen.
extern const StateProvider<QString> searchQueryProvider;

namespace catalogue {
constexpr int placeListPageSize = 100; // stations by place, country and tag
constexpr int searchPageSize = 50;
constexpr int similarPageSize = 20;
} // namespace catalogue

} // namespace wavelorn
