#pragma once

#include "core/database.h"

#include <QJsonArray>

#include <string>

namespace wavelorn::devservice {

// The editorial lists of catalogue stations: "overrides" (newest change first), "hidden",
// "merged", "promoted" (listeners' stations moved into the catalogue) and "promotable"
// (listeners' stations not in the catalogue). ApiError(404) for another name.
QJsonArray editorialList(Database &db, const std::string &list, int limit, int offset);
bool isEditorialList(const std::string &name);

// Every catalogue station, listed or not, whose name, stream address, homepage or uuid holds q.
QJsonArray searchAllStations(Database &db, const std::string &q, int limit, int offset);

} // namespace wavelorn::devservice
