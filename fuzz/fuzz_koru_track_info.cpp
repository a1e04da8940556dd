// What-is-playing decoding on arbitrary DIDL-Lite metadata. The first byte picks the duration (a
// stream or a track) and one of a few URIs; the rest is the metadata. Decoding never throws and
// always gives the same keys, with the position fields passed through untouched.
#include "service.h"
#include "track_info.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = []() {
        QLoggingCategory::setFilterRules(QStringLiteral("koru.warning=false"));
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    static const QString uris[] = {
        QStringLiteral("x-rincon-mp3radio://host/stream"), QStringLiteral("x-file-cifs://nas/a%20b.mp3"),
        QStringLiteral("http://host/a b"), QString(),
    };
    const uint8_t selector = data[0];
    const QString duration = (selector & 1) ? QStringLiteral("0:03:10") : QStringLiteral("0:00:00");
    const QString uri = uris[(selector >> 1) % 4];
    const QString metadata = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const koru::Results info = koru::trackInfoFromPositionInfo(
        {{QStringLiteral("TrackDuration"), duration}, {QStringLiteral("TrackURI"), uri},
         {QStringLiteral("TrackMetaData"), metadata}, {QStringLiteral("RelTime"), QStringLiteral("0:00:07")}},
        QStringLiteral("http://10.0.0.2:1400"));
    if (info.size() != 9 || info.value(QStringLiteral("duration")) != duration || info.value(QStringLiteral("uri")) != uri
        || info.value(QStringLiteral("metadata")) != metadata || info.value(QStringLiteral("position")) != QStringLiteral("0:00:07"))
        std::abort();
    const QString art = info.value(QStringLiteral("album_art"));
    if (!art.isEmpty() && !art.startsWith(QStringLiteral("http:")) && !art.startsWith(QStringLiteral("https:")))
        std::abort();
    return 0;
}
