/*
 * Builds the translated one-line messages for playback that fails, moves to this device or stops
 * for good. The error text is chosen by the type of the exception, with a general sentence for
 * types that have no text of their own.
 */
#include "playback/playback_messages.h"

#include "cast/cast_errors.h"
#include "core/errors.h"

#include <QCoreApplication>

namespace wavelorn {

namespace {

// The translation context for these free functions, which have no class to supply tr. Translations
// are looked up under this name, so changing it loses them.
const char *const kContext = "PlaybackMessages";

} // namespace

QString quotedStationName(const QString &name)
{
    return name.isEmpty() ? QCoreApplication::translate(kContext, "this stream")
                          : QStringLiteral("\"%1\"").arg(name);
}

QString playbackErrorMessage(const std::exception_ptr &error, const QString &stationName)
{
    // The quotes come with the name, so the sentences below add none and "this stream" stays
    // unquoted.
    const QString n = quotedStationName(stationName);
    try {
        // Rethrowing is how the stored exception's type is recovered. The pointer must hold an
        // exception, and handlers are tried from top to bottom, so a derived type has to stand
        // before its base.
        std::rethrow_exception(error);
    } catch (const SonosCastUnavailableException &) {
        return QCoreApplication::translate(
                   kContext, "Can't cast %1 to the speaker right now \u2014 try again, or play it on this device.")
            .arg(n);
    } catch (const TimeoutError &) {
        return QCoreApplication::translate(kContext, "%1 took too long to respond \u2014 it may be offline.").arg(n);
    } catch (const NetworkError &) {
        return QCoreApplication::translate(kContext,
                                           "Couldn't reach %1 \u2014 the address may be wrong or the station offline.")
            .arg(n);
    } catch (...) {
    }
    return QCoreApplication::translate(kContext, "Couldn't play %1 \u2014 the stream may be offline or unsupported.")
        .arg(n);
}

QString speakerFallbackMessage(const QString &speakerName)
{
    return QCoreApplication::translate(kContext,
                                       "Couldn't reach %1 from this network \u2014 playing on this device instead.")
        .arg(speakerName);
}

QString recoveryExhaustedMessage(const QString &stationName)
{
    return QCoreApplication::translate(kContext, "Playback of \"%1\" stopped \u2014 the stream may be down.")
        .arg(stationName);
}

} // namespace wavelorn
