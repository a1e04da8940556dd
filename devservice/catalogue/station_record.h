#pragma once

#include "catalogue/station.h"

#include <QJsonObject>

namespace wavelorn::devservice {

// A station's upstream record as stored beside its published row: the published keys plus
// "source" and whatever else upstream knows ("language", "state", "geo_lat", "geo_long").
QJsonObject rawRecordOf(const Station &station);
// The station a record describes; missing keys read as empty.
Station stationFromRecord(const QJsonObject &record);

} // namespace wavelorn::devservice
