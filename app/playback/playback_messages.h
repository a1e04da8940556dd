#pragma once

#include <QString>

#include <exception>

namespace wavelorn {

// The station's name in straight double quotes, or "this stream" when it has none.
QString quotedStationName(const QString &name);

// The one line the listener sees when a station cannot be started.
QString playbackErrorMessage(const std::exception_ptr &error, const QString &stationName);

QString recoveryExhaustedMessage(const QString &stationName);

// A speaker could not be reached at a start: the item plays here instead.
QString speakerFallbackMessage(const QString &speakerName);

} // namespace wavelorn
