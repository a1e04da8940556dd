#pragma once

#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

namespace wavelorn::devservice {

struct Station
{
    std::string stationuuid;
    std::string name;
    std::string url;
    std::string url_resolved;
    std::string favicon;
    std::string homepage;
    std::string country;
    std::string countrycode;
    std::string city;
    std::string region;
    std::string iso_3166_2;
    std::string tags; // comma-separated, lower case
    std::string codec;
    int bitrate = 0;
    std::string description;
    std::int64_t votes = 0;
    std::int64_t clickcount = 0;
    // Where the row came from: "radio-browser" (upstream), "us-seed" (an added candidate) or
    // "local" (a listener's station an administrator promoted). Not published.
    std::string source = "radio-browser";
};

// The station as the catalogue endpoints publish it (with votes and clickcount besides).
QJsonObject stationJson(const Station &station);

struct Country
{
    std::string code; // empty for stations of no country
    std::string name;
};

struct Subdivision
{
    std::string code; // ISO 3166-2, upper case
    std::string name;
    std::string type; // "State", "Province", "Land"...
};

struct NamedCount
{
    std::string name;
    std::string code;
    std::int64_t count = 0;
};

struct PlaceChild
{
    std::string code; // a region's ISO 3166-2 code; empty for a city
    std::string city; // a city's key (its name in lower case); empty for a region
    std::string name;
    std::string type;
    std::int64_t stationcount = 0;
};

struct PlaceNode
{
    std::string countrycode;
    std::string code;
    std::string name;
    std::int64_t stationcount = 0;
    std::vector<PlaceChild> children;
    std::int64_t other = 0;
};

QJsonObject placeNodeJson(const PlaceNode &node);

// Which stations of a country a place list holds. An empty optional leaves that level open;
// "-" stands for "none" (no region, or no city).
struct PlaceFilter
{
    std::string countrycode;
    std::string region;
    std::string city;
    bool hasRegion = false;
    bool hasCity = false;
};

struct CatalogueData
{
    std::vector<Country> countries;
    std::vector<Subdivision> subdivisions;
    std::vector<Station> stations;
};

std::vector<std::string> splitTags(const std::string &tags);
std::string lowerText(const std::string &text);

// The forms the catalogue takes for station ids, countries (ISO 3166-1 alpha-2) and regions
// (ISO 3166-2, such as DE-BE), in either case.
bool isStationId(const std::string &text);
bool isCountryCode(const std::string &text);
bool isRegionCode(const std::string &text);

} // namespace wavelorn::devservice
