#pragma once

#include "catalogue/station.h"
#include "core/database.h"

#include <QJsonObject>

#include <optional>
#include <string>

namespace wavelorn::devservice {

// The published row of a station is derived: its upstream record with the administrator's override
// applied, listed unless hidden, merged or failing the health probe. Every writer of a record, an
// override or a health result calls refreshStation so the catalogue shows the change at once.
// The caller holds the database lock.

// Stores the upstream record and refreshes the published row.
void writeUpstream(Database &db, const Station &station);
void refreshStation(Database &db, const std::string &stationuuid);
// Removes the station with its record, override and health.
void removeStation(Database &db, const std::string &stationuuid);

std::optional<QJsonObject> upstreamRecord(Database &db, const std::string &stationuuid);
std::optional<QJsonObject> overrideOf(Database &db, const std::string &stationuuid);
// "ok", another probe status, or empty when never probed.
std::string healthStatus(Database &db, const std::string &stationuuid);

} // namespace wavelorn::devservice
