#pragma once

#include "catalogue/station.h"

#include <string>
#include <vector>

namespace wavelorn::devservice {

struct SeedCountry
{
    std::string code; // "--": stations without a country
    std::string name;
    int weight = 1;
    std::string language;
};

struct SeedCity
{
    std::string countrycode;
    std::string regionCode; // empty for a country without regions
    std::string name;
    int weight = 1;
};

struct SeedTag
{
    std::string tag;
    int weight = 1;
    std::string label; // the word it lends to station names
    std::vector<std::string> related;
};

struct NamePart
{
    std::string language; // "*": any
    std::string kind;     // prefix, suffix, word
    std::string text;
};

struct SeedData
{
    std::vector<SeedCountry> countries;
    std::vector<Subdivision> subdivisions;
    std::vector<SeedCity> cities;
    std::vector<SeedTag> tags;
    std::vector<NamePart> nameParts;
    std::string fingerprint; // changes whenever a file does
};

// Reads countries.tsv, subdivisions.tsv, cities.tsv, tags.tsv and name_parts.tsv; throws
// std::runtime_error naming the file and line of a malformed entry.
SeedData loadSeedData();

// Tab-separated rows of a data file without comments and blank lines; each row ends with its line
// number. The file's bytes are appended to digestInput when given.
std::vector<std::vector<std::string>> readTable(const char *name, std::size_t columns, std::string *digestInput = nullptr);

} // namespace wavelorn::devservice
