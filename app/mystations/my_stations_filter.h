#pragma once

#include "catalogue/radio_station.h"

namespace wavelorn::myStationsFilter {

// A station matches when the filter is empty or its name, tags, country or stream address
// contains the filter, ignoring case.
bool matches(const RadioStation &station, const QString &fieldText);
QList<RadioStation> apply(const QList<RadioStation> &stations, const QString &fieldText);

} // namespace wavelorn::myStationsFilter
