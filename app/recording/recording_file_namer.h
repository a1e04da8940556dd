#pragma once

#include <QString>

namespace wavelorn {

// Names of captured files: "<station>_<title>_<epoch ms>.<extension>", each name part reduced to
// ASCII word characters, spaces and "-", white space runs as "_", lower case, and capped so that a
// long station name or title cannot exceed the file system's 255 bytes per name.
namespace recordingFileNamer {

constexpr int maximumPartBytes = 80;

QString sanitize(const QString &part);
// At most maxBytes of UTF-8, cut before a character rather than inside one.
QString capUtf8(const QString &text, int maxBytes);
// The first of aac, mp4 (aac), ogg, vorbis, opus (ogg), flac, wma the codec names; otherwise ogg
// for a stream that is Ogg by its content, else mp3.
QString extension(const QString &codec, bool oggContent);
QString fileName(const QString &stationName, const QString &title, qint64 epochMs, const QString &extension);

} // namespace recordingFileNamer

} // namespace wavelorn
