/*
 * Maps the HTTP paths of the radio catalogue to store queries and writes the results as JSON.
 * Small helpers check and normalise path and query text before it reaches the store, throwing
 * ApiError(400) on malformed input. An empty optional from the store becomes a 404, while an empty
 * list is a normal 200. The store is captured by reference and must outlive the router.
 */
#include "catalogue/catalogue_routes.h"

#include "catalogue/catalogue_store.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

namespace wavelorn::devservice {

namespace {

void sendStations(httplib::Response &res, const std::vector<Station> &stations)
{
    QJsonArray array;
    for (const Station &s : stations)
        array.append(stationJson(s));
    sendJson(res, 200, array);
}

std::string upper(const std::string &text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

// The store compares country codes by exact match, so "de" has to become "DE" before it is passed
// on.
std::string countryCode(const std::string &text)
{
    if (!isCountryCode(text))
        throw ApiError(400, "country code must be two letters (ISO 3166-1 alpha-2)");
    return upper(text);
}

// "-" passes through unchanged; the store reads it as "stations without a region code".
std::string regionCode(const std::string &text)
{
    if (text == "-")
        return text;
    if (!isRegionCode(text))
        throw ApiError(400, "region must be \"-\" or an ISO 3166-2 code such as DE-BE");
    return upper(text);
}

std::string stationId(const std::string &text)
{
    if (!isStationId(text))
        throw ApiError(400, "malformed station id");
    return text;
}

// The limit counts UTF-8 bytes, so text with accented or non-Latin letters reaches it with fewer
// characters.
std::string pathText(const std::string &text, const char *what)
{
    if (text.size() > 100)
        throw ApiError(400, std::string(what) + " is too long");
    return text;
}

} // namespace

void addCatalogueRoutes(Router &router, CatalogueStore &store, OwnStationLookup ownStation)
{
    router.add("GET", "/api/radio/countries", [&store](const auto &, auto &res, const auto &) {
        QJsonArray array;
        for (const NamedCount &c : store.countries())
            array.append(QJsonObject{{QStringLiteral("name"), qs(c.name)},
                                     {QStringLiteral("countrycode"), qs(c.code)},
                                     {QStringLiteral("stationcount"), qint64(c.count)}});
        sendJson(res, 200, array);
    });

    router.add("GET", "/api/radio/tags", [&store](const auto &, auto &res, const auto &) {
        QJsonArray array;
        for (const NamedCount &t : store.tags())
            array.append(QJsonObject{{QStringLiteral("name"), qs(t.name)}, {QStringLiteral("stationcount"), qint64(t.count)}});
        sendJson(res, 200, array);
    });

    router.add("GET", "/api/radio/stations/topvote/{count}", [&store](const auto &, auto &res, const PathParams &p) {
        int count = 0;
        try {
            // At most six characters are converted, so the number fits an int. An empty segment
            // makes stoi throw and ends as -1, like overlong text.
            count = p[0].size() <= 6 ? std::stoi(p[0]) : -1;
        } catch (const std::exception &) {
            count = -1;
        }
        // The digit check is needed because stoi stops at the first other character and accepts a
        // sign: "12abc" would pass as 12 and "+5" as 5.
        if (count < 1 || count > 1000 || p[0].find_first_not_of("0123456789") != std::string::npos)
            throw ApiError(400, "the count must be a whole number from 1 to 1000");
        sendStations(res, store.topVoted(count));
    });

    router.add("GET", "/api/radio/stations/bycountry/{country}", [&store](const auto &req, auto &res, const PathParams &p) {
        const Page page = queryPage(req);
        // The segment may be a two-letter code or a full country name; the store tells them apart
        // by length.
        sendStations(res, store.byCountry(pathText(p[0], "country"), page.limit, page.offset));
    });

    router.add("GET", "/api/radio/stations/bytag/{tag}", [&store](const auto &req, auto &res, const PathParams &p) {
        const Page page = queryPage(req);
        sendStations(res, store.byTag(pathText(p[0], "tag"), page.limit, page.offset));
    });

    router.add("GET", "/api/radio/stations/byplace", [&store](const auto &req, auto &res, const auto &) {
        const auto cc = queryText(req, "cc", 8);
        if (!cc)
            throw ApiError(400, "query parameter 'cc' is required");
        // The flags separate "not asked for" from "-", which asks for stations lacking that field.
        // A request with only cc therefore returns the whole country.
        PlaceFilter place;
        place.countrycode = countryCode(*cc);
        if (const auto region = queryText(req, "region", 16)) {
            place.hasRegion = true;
            place.region = regionCode(*region);
        }
        if (const auto city = queryText(req, "city", 100)) {
            place.hasCity = true;
            place.city = *city;
        }
        const Page page = queryPage(req);
        sendStations(res, store.byPlace(place, page.limit, page.offset));
    });

    router.add("GET", "/api/radio/stations/search", [&store](const auto &req, auto &res, const auto &) {
        // A missing q counts as empty text, for which the store returns the whole catalogue, page
        // by page, instead of an error.
        const std::string query = queryText(req, "q", 200).value_or(std::string());
        const Page page = queryPage(req, 50);
        sendStations(res, store.search(query, page.limit, page.offset));
    });

    // The lookup is captured by value because the parameter is gone by the time a request arrives.
    router.add("GET", "/api/radio/stations/{id}/similar", [&store, ownStation](const auto &req, auto &res, const PathParams &p) {
        const Page page = queryPage(req, 20);
        const std::string id = stationId(p[0]);
        // Only an unknown id gives an empty optional. A catalogue station with no similar ones
        // gives an empty list, which is sent as it is and does not reach the lookup below.
        if (const auto stations = store.similar(id, page.limit, page.offset))
            return sendStations(res, *stations);
        // The lookup defaults to an empty function, and calling that would throw, so it is tested
        // first. The caller's station is not in the catalogue, so its tags and country are passed
        // instead of its id.
        if (const auto own = ownStation ? ownStation(req, id) : std::nullopt)
            return sendStations(res, store.similarTo(splitTags(own->tags), own->countrycode, id, page.limit, page.offset));
        throw ApiError(404, "no such station");
    });

    router.add("GET", "/api/radio/stations/{id}", [&store](const auto &, auto &res, const PathParams &p) {
        const auto station = store.station(stationId(p[0]));
        if (!station)
            throw ApiError(404, "no such station");
        sendJson(res, 200, stationJson(*station));
    });

    router.add("POST", "/api/radio/station/{id}/click", [&store](const auto &, auto &res, const PathParams &p) {
        // The reply is built from the station as read after the update, so clickcount includes
        // this click. The resolved address is preferred, with url as the fallback.
        const auto station = store.registerClick(stationId(p[0]));
        if (!station)
            throw ApiError(404, "no such station");
        sendJson(res, 200,
                 QJsonObject{{QStringLiteral("ok"), true},
                             {QStringLiteral("message"), QStringLiteral("retrieved station url")},
                             {QStringLiteral("stationuuid"), qs(station->stationuuid)},
                             {QStringLiteral("name"), qs(station->name)},
                             {QStringLiteral("url"), qs(station->url_resolved.empty() ? station->url : station->url_resolved)},
                             {QStringLiteral("clickcount"), qint64(station->clickcount)}});
    });

    router.add("GET", "/api/radio/places/{cc}", [&store](const auto &, auto &res, const PathParams &p) {
        // Passing no region asks for the country level, whose children are regions.
        const auto node = store.place(countryCode(p[0]), std::nullopt);
        if (!node)
            throw ApiError(404, "no stations in this country");
        sendJson(res, 200, placeNodeJson(*node));
    });

    router.add("GET", "/api/radio/places/{cc}/{region}", [&store](const auto &, auto &res, const PathParams &p) {
        const std::string cc = countryCode(p[0]);
        const std::string region = regionCode(p[1]);
        // Both codes are already upper case, so "de" with "de-be" compares "DE" with the start of
        // "DE-BE" and passes, while "FR" with "DE-BE" is refused. "-" names no country and skips
        // the check.
        if (region != "-" && region.compare(0, 2, cc) != 0)
            throw ApiError(400, "the region does not belong to this country");
        const auto node = store.place(cc, region);
        if (!node)
            throw ApiError(404, "no stations in this region");
        sendJson(res, 200, placeNodeJson(*node));
    });
}

} // namespace wavelorn::devservice
