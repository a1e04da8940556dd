#pragma once

#include <QString>

namespace koru {

// Where a URI's audio comes from: "NONE", "LIBRARY", "RADIO", "WEB_FILE", "LINE_IN", "TV",
// "AIRPLAY", "SPOTIFY_CONNECT" or "UNKNOWN".
QString musicSourceFromUri(const QString &uri);

} // namespace koru
