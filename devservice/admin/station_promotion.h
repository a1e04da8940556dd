#pragma once

#include "admin/station_curation.h"
#include "admin/stream_probe.h"
#include "catalogue/catalogue_store.h"

#include <QJsonObject>

namespace wavelorn::devservice {

// Moves a listener's own station into the catalogue (source "local", same uuid) and probes its
// stream at once, so the answer says whether it lists: {"station", "probe", "listed"}.
// ApiError(404) when no listener has it, 409 when the catalogue already does.
QJsonObject promoteUserStation(Database &db, CatalogueStore &catalogue, StationCuration &curation, StreamProbe &probe,
                               const std::string &stationuuid, const std::string &by, std::int64_t now);
// Takes a promotion back: the catalogue row goes, the listener's station stays. ApiError(404) when
// the station was not promoted.
void unpromoteUserStation(Database &db, StationCuration &curation, const std::string &stationuuid, const std::string &by);

} // namespace wavelorn::devservice
