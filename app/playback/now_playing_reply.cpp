/*
 * Parses a side-channel body into a reply, starting from an empty one and filling in only what the
 * JSON holds.
 */
#include "playback/now_playing_reply.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace wavelorn {

NowPlayingReply NowPlayingReply::parse(const QByteArray &body)
{
    NowPlayingReply reply;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return reply;
    const QJsonObject object = document.object();
    reply.sourceNone = object.value(QLatin1String("source")).toString() == QLatin1String("none");
    const QJsonValue title = object.value(QLatin1String("title"));
    // A title of blanks alone counts as none, but a kept title is not trimmed: " A " stays " A ".
    if (!reply.sourceNone && title.isString() && !title.toString().trimmed().isEmpty())
        reply.title = title.toString();
    return reply;
}

} // namespace wavelorn
