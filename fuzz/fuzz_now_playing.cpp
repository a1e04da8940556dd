// What the service says is playing: the HLS session's title side channel, the HLS start reply and
// another device's now-playing report. Whatever the bytes, reading them yields a usable value or
// the app's format error, never a crash or another exception.
#include "playback/now_playing_item.h"
#include "playback/now_playing_reply.h"
#include "playback/proxy_api.h"

#include "core/errors.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace wavelorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const NowPlayingReply reply = NowPlayingReply::parse(body);
    if (reply.title && (reply.sourceNone || reply.title->trimmed().isEmpty()))
        std::abort();

    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();
    try {
        const HlsSession session = HlsSession::fromJson(object);
        if (session.stationKey.isEmpty() || session.playlistUrl.isEmpty())
            std::abort();
    } catch (const FormatError &) {
    } catch (...) {
        std::abort();
    }
    try {
        const std::optional<NowPlayingItem> item = NowPlayingItem::fromPayload(object);
        if (item && !item->station)
            std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
