#pragma once

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>

namespace wavelorn::devservice {

class CatalogueStore;
class Router;

// The tags and country code of the caller's own station with this id, when the request is signed
// in and the caller keeps one.
struct OwnStationTraits
{
    std::string tags;
    std::string countrycode;
};
using OwnStationLookup = std::function<std::optional<OwnStationTraits>(const httplib::Request &, const std::string &id)>;

// GET lists and places under /api/radio, one station, similar stations (also of the caller's own
// stations) and click counting.
void addCatalogueRoutes(Router &router, CatalogueStore &store, OwnStationLookup ownStation = {});

} // namespace wavelorn::devservice
