/*
 * Turns what GStreamer reports about a failed source into one typed application error. Element
 * messages and the error message each fill their own part of a LoadFailure as they arrive, and
 * classifyLoadFailure() then picks the most telling cause from the sum of them.
 */
#include "gst/gst_load_error.h"

#include "core/errors.h"
#include "gst/gst_support.h"

#include <QCoreApplication>

namespace wavelorn::gst {

namespace {

bool isHttpSource(GstObject *source)
{
    // The factory name tells the element's type, whereas an element's own name can be anything.
    const QByteArray factory = factoryName(source);
    return factory == "souphttpsrc" || factory == "curlhttpsrc";
}

QString hostOf(const QUrl &url)
{
    // Local files have no host, so the whole URL is shown.
    return url.host().isEmpty() ? url.toDisplayString() : url.host();
}

} // namespace

// Leaves the HTTP status and missing plugin gathered earlier untouched. Domain, code and message
// keep their old values if the message carries no error.
void readErrorMessage(GstMessage *message, LoadFailure &failure)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    if (error) {
        failure.domain = error->domain;
        failure.code = error->code;
        failure.message = withoutQueries(QString::fromUtf8(error->message));
        g_error_free(error);
    }
    failure.fromHttpSource = isHttpSource(GST_MESSAGE_SRC(message));
}

void readElementMessage(GstMessage *message, LoadFailure &failure)
{
    const GstStructure *structure = gst_message_get_structure(message);
    if (!structure)
        return;
    if (gst_structure_has_name(structure, "http-headers")) {
        guint status = 0;
        // A later response replaces the status of an earlier one.
        if (gst_structure_get_uint(structure, "http-status-code", &status))
            failure.httpStatus = int(status);
    } else if (gst_structure_has_name(structure, "missing-plugin")) {
        const gchar *name = gst_structure_get_string(structure, "name");
        failure.missingPlugin = QString::fromUtf8(name ? name : "decoder");
    }
}

// The order of the tests decides the result, from specific causes to general ones. From an HTTP
// source, status 404 gives an HttpError, no status gives "Could not connect", and 200 followed by
// an error gives "Connection failed".
std::exception_ptr classifyLoadFailure(const LoadFailure &failure)
{
    const int status = failure.httpStatus.value_or(0);
    if (status >= 400)
        return std::make_exception_ptr(HttpError(status, QCoreApplication::translate("PlaybackErrors", "HTTP %1").arg(status)));
    // souphttpsrc reports refused connections, unknown hosts and resets as a generic stream
    // error with status 0: the only sign is that no answer came.
    if (failure.fromHttpSource && status < 200)
        return std::make_exception_ptr(NetworkError(QCoreApplication::translate("PlaybackErrors", "Could not connect to %1").arg(hostOf(failure.url))));
    if (failure.fromHttpSource)
        return std::make_exception_ptr(NetworkError(QCoreApplication::translate("PlaybackErrors", "Connection to %1 failed: %2")
                                                        .arg(hostOf(failure.url), failure.message)));
    // Tested before noAudio, because a missing decoder can be the very reason why no audio came
    // out, and naming it says more.
    if (!failure.missingPlugin.isEmpty())
        return std::make_exception_ptr(
            UnplayableError(QCoreApplication::translate("PlaybackErrors", "Not a playable audio stream (no %1)").arg(failure.missingPlugin)));
    if (failure.noAudio)
        return std::make_exception_ptr(UnplayableError(QCoreApplication::translate("PlaybackErrors", "The source holds no audio")));
    // Codes are numbered separately in each domain, so the code means something only together with
    // the domain.
    if (failure.domain == GST_RESOURCE_ERROR
        && (failure.code == GST_RESOURCE_ERROR_NOT_FOUND || failure.code == GST_RESOURCE_ERROR_OPEN_READ))
        return std::make_exception_ptr(UnplayableError(QCoreApplication::translate("PlaybackErrors", "Cannot open %1").arg(failure.url.toDisplayString(QUrl::RemoveQuery))));
    return std::make_exception_ptr(UnplayableError(failure.message.isEmpty()
                                                       ? QCoreApplication::translate("PlaybackErrors", "Not a playable audio source")
                                                       : QCoreApplication::translate("PlaybackErrors", "Cannot play this source: %1").arg(failure.message)));
}

} // namespace wavelorn::gst
