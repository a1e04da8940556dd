#pragma once

#include "mystations/my_stations_store.h"

#include <QJsonObject>

#include <string>

namespace wavelorn::devservice {

// The fields of a listener's station from a request body: the radio-browser-style record the app
// sends, each field checked, trimmed and of a sane length; unknown fields dropped. A stationuuid in
// the body must equal the one of the address. Throws ApiError(400) naming the first bad field.
QJsonObject ownStationFields(const QJsonObject &body, const std::string &stationuuid);

// The station as the routes answer: every field (empty when not set), stationuuid and version.
QJsonObject ownStationJson(const OwnStation &station);

} // namespace wavelorn::devservice
