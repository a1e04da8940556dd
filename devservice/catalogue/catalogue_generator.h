#pragma once

#include "catalogue/seed_data.h"
#include "catalogue/station.h"

#include <cstdint>

namespace wavelorn::devservice {

// Bumped whenever the generator's output changes for the same data files.
constexpr int kCatalogueGeneratorVersion = 2;

// Builds a catalogue that looks like the real world from the small seed files: the same seed
// gives the same stations, byte for byte, on every machine. Among them, groups of duplicates of
// each kind the administrators' queue knows: one stream under one name, one stream under
// different names, and near-identical names on different streams.
CatalogueData generateCatalogue(const SeedData &seed, int stationCount = 3600, std::uint64_t randomSeed = 0x5eed'ca7a'109e'0001ULL);

} // namespace wavelorn::devservice
