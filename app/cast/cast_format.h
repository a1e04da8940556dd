#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace wavelorn {

// The texts speakers and HLS playlists speak, read and written.
namespace cast {

// "H:MM:SS" as speakers report positions: three whole-number parts (a part that does not parse
// counts 0); any other form gives none.
std::optional<Duration> parseTrackTime(const QString &text);
// A seek target as speakers take it: hours with as many digits as needed, "1:02:05".
QString trackTime(Duration position);
// The seconds the playlist's segments add up to.
double playlistWindowSec(const QByteArray &playlist);
// How many segments the playlist lists.
int playlistSegments(const QByteArray &playlist);
// The address without its scheme: what the speaker's track URI keeps of what it was sent.
QString withoutScheme(const QString &uri);

} // namespace cast
} // namespace wavelorn
