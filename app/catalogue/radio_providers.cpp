/*
 * Connects the catalogue requests to the provider graph. The fetching providers watch
 * radioApiProvider, directly or through stationList, so replacing the client also renews what was
 * loaded with it. Unpaged answers are futures, while paged ones become a StationList that calls
 * back for each page with a limit and an offset. The keyed families are auto-disposed, unlike the
 * country, tag and top-voted lists.
 */
#include "catalogue/radio_providers.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "core/core_providers.h"

namespace wavelorn {

namespace {

// A paged station list over the current client. The fetch holds the client, so a page that is
// still on its way when the client is replaced finishes safely (and is then dropped).
template<typename Call>
std::unique_ptr<StationList> stationList(Ref &ref, int pageSize, Call call)
{
    std::shared_ptr<RadioApi> api = ref.watch(radioApiProvider);
    return std::make_unique<StationList>(
        [api, call](int limit, int offset) { return call(*api, limit, offset); }, pageSize);
}

} // namespace

const Provider<std::shared_ptr<RadioApi>> radioApiProvider{
    QStringLiteral("radioApi"), [](Ref &ref) {
        // Watches both inputs, so a new base URL or auth client produces a new RadioApi instead of
        // altering the one that running calls still use.
        return std::make_shared<RadioApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
    }};

const Provider<QString> stationSearchTokenProvider{
    QStringLiteral("stationSearchToken"), [](Ref &ref) {
        // Selects the token alone, so other changes of the store's state do not count as a change
        // here. A missing token becomes "", which getList treats as no token.
        return ref.select(storeProvider, [](const VaultlineState &state) { return state.accessToken.value_or(QString()); });
    }};

const FutureProvider<QList<RadioCountry>> countriesProvider{
    QStringLiteral("countries"), [](Ref &ref) -> QCoro::Task<QList<RadioCountry>> {
        // The local shared pointer keeps the client alive across the wait, as RadioApi must
        // outlive the calls it started.
        std::shared_ptr<RadioApi> api = ref.watch(radioApiProvider);
        co_return co_await api->countries();
    }};

const FutureProvider<QList<RadioTag>> tagsProvider{QStringLiteral("tags"),
                                                   [](Ref &ref) -> QCoro::Task<QList<RadioTag>> {
                                                       std::shared_ptr<RadioApi> api = ref.watch(radioApiProvider);
                                                       co_return co_await api->tags();
                                                   }};

const FutureProvider<QList<RadioStation>> topVotedProvider{
    QStringLiteral("topVoted"), [](Ref &ref) -> QCoro::Task<QList<RadioStation>> {
        std::shared_ptr<RadioApi> api = ref.watch(radioApiProvider);
        co_return co_await api->topVoted();
    }};

const Family<FutureProvider<PlaceNode>, PlaceRef> placesProvider{
    QStringLiteral("places"),
    [](Ref &ref, const PlaceRef &place) -> QCoro::Task<PlaceNode> {
        std::shared_ptr<RadioApi> api = ref.watch(radioApiProvider);
        // Arguments are built before the wait: g++ 12 destroys some temporaries of a co_await
        // expression twice.
        const QString cc = place.cc();
        // Anything but a real region asks for the country's node: (DE, DE-BE, none) passes DE-BE,
        // while (DE, -, none) and any place with a city pass no region.
        const std::optional<QString> region = place.isRegion() ? place.region() : std::nullopt;
        co_return co_await api->places(cc, region);
    },
    Lifetime::AutoDispose};

const Family<StationListProvider, QString> stationsByCountryProvider{
    QStringLiteral("stationsByCountry"),
    [](Ref &ref, const QString &country) {
        // The key is captured by copy because the list calls this lambda for later pages, long
        // after the builder's reference parameter has gone.
        return stationList(ref, catalogue::placeListPageSize, [country](const RadioApi &api, int limit, int offset) {
            return api.stationsByCountry(country, limit, offset);
        });
    },
    Lifetime::AutoDispose};

const Family<StationListProvider, QString> stationsByTagProvider{
    QStringLiteral("stationsByTag"),
    [](Ref &ref, const QString &tag) {
        return stationList(ref, catalogue::placeListPageSize, [tag](const RadioApi &api, int limit, int offset) {
            return api.stationsByTag(tag, limit, offset);
        });
    },
    Lifetime::AutoDispose};

const Family<StationListProvider, PlaceRef> stationsByPlaceProvider{
    QStringLiteral("stationsByPlace"),
    [](Ref &ref, const PlaceRef &place) {
        // The whole place is sent, unlike in placesProvider, so the "-" marker reaches the query:
        // (DE, -, none) asks with region=-.
        return stationList(ref, catalogue::placeListPageSize, [place](const RadioApi &api, int limit, int offset) {
            return api.stationsByPlace(place, limit, offset);
        });
    },
    Lifetime::AutoDispose};

const Family<StationListProvider, QString> searchResultsProvider{
    QStringLiteral("searchResults"),
    [](Ref &ref, const QString &query) {
        // Read rather than watched, so signing in or out does not by itself rebuild an open list.
        // The captured token then serves all pages of that list, which keeps their offsets within
        // results requested for the same listener.
        const QString token = ref.read(stationSearchTokenProvider);
        return stationList(ref, catalogue::searchPageSize, [query, token](const RadioApi &api, int limit, int offset) {
            return api.searchStations(token, limit, offset, query);
        });
    },
    Lifetime::AutoDispose};

const Family<StationListProvider, QString> similarStationsProvider{
    QStringLiteral("similarStations"),
    [](Ref &ref, const QString &stationuuid) {
        // Taken once per list, as for the search results; a rebuild caused by a new client reads
        // the token afresh.
        const QString token = ref.read(stationSearchTokenProvider);
        return stationList(ref, catalogue::similarPageSize,
                           [stationuuid, token](const RadioApi &api, int limit, int offset) {
                               return api.similarStations(stationuuid, token, limit, offset);
                           });
    },
    Lifetime::AutoDispose};

// Starts out empty, a value for which searchStations would send no q.
const StateProvider<QString> searchQueryProvider{QStringLiteral("searchQuery"), [](Ref &) { return QString(); }};

} // namespace wavelorn
