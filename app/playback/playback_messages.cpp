#include "playback/playback_messages.h"

#include "core/errors.h"

namespace wavelorn {

QString quotedStationName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("this stream") : QStringLiteral("\"%1\"").arg(name);
}

QString playbackErrorMessage(const std::exception_ptr &error, const QString &stationName)
{
    const QString n = quotedStationName(stationName);
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError &) {
        return QStringLiteral("%1 took too long to respond \u2014 it may be offline.").arg(n);
    } catch (const NetworkError &) {
        return QStringLiteral("Couldn't reach %1 \u2014 the address may be wrong or the station offline.").arg(n);
    } catch (...) {
    }
    return QStringLiteral("Couldn't play %1 \u2014 the stream may be offline or unsupported.").arg(n);
}

QString recoveryExhaustedMessage(const QString &stationName)
{
    return QStringLiteral("Playback of \"%1\" stopped \u2014 the stream may be down.").arg(stationName);
}

} // namespace wavelorn
