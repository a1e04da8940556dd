#pragma once

#include "service.h"

namespace koru {

// What is playing, from a GetPositionInfo result: "title", "artist", "album", "album_art",
// "position", "playlist_position", "duration", "uri" and "metadata". The DIDL-Lite metadata
// fills title, artist and album (radio streams announce them in r:streamContent); a relative
// album-art path is made absolute with speakerBaseUrl ("http://{ip}:1400").
Results trackInfoFromPositionInfo(const Results &positionInfo, const QString &speakerBaseUrl);

} // namespace koru
