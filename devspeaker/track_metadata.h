#pragma once

#include <QString>

namespace wavelorn::devspeaker {

// What a transport URI means to this speaker.
struct SourceUri
{
    QString httpUrl; // what is fetched; empty when the URI cannot be played
    bool radio = false; // a live stream: no duration, no seeking, titles in r:streamContent
};

// x-rincon-mp3radio://host/path and hls-radio://host/path (or hls-radio://http://host/path) are
// fetched over http; plain http(s) as they are. Nothing else is fetched.
SourceUri sourceFromUri(const QString &uri);

// TrackMetaData of a radio stream as speakers report it: the DIDL-Lite the controller sent (or a
// minimal item whose title is the URI) with the stream's title as r:streamContent.
QString radioTrackMetadata(const QString &givenDidl, const QString &uri, const QString &streamTitle);
// TrackMetaData of a file: the DIDL-Lite sent with it, else an item from the file's own tags,
// else "NOT_IMPLEMENTED".
QString fileTrackMetadata(const QString &givenDidl, const QString &uri, const QString &title, const QString &artist,
                          const QString &album);

} // namespace wavelorn::devspeaker
