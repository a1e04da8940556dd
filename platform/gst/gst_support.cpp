/*
 * Gathers the small helpers the GStreamer code leans on: one-time initialisation, the elements
 * plugged into a playbin, and readers that turn messages and objects into Qt values. The element
 * makers log a warning and return null when nothing can be made, so a caller can carry on without
 * that part. The readers copy text into Qt types and free what GStreamer handed over, which leaves
 * callers nothing to release.
 */
#include "gst/gst_support.h"

#include "core/logging.h"

#include <QRegularExpression>

#include <mutex>

namespace wavelorn::gst {

void ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, []() {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
    });
}

GstElement *createAudioSink()
{
    const QByteArray description = qgetenv("WAVELORN_AUDIO_SINK").trimmed();
    if (!description.isEmpty()) {
        GError *error = nullptr;
        // TRUE gives the bin ghost pads for its unlinked pads, which is how buildPipeline can ask
        // the result for a "sink" pad.
        GstElement *sink = gst_parse_bin_from_description(description.constData(), TRUE, &error);
        // The error and the bin are checked separately: a parse may report a problem and still
        // return a bin, which is then used.
        if (error) {
            qCWarning(lcPlayback) << "audio sink" << description << "not usable:" << error->message;
            g_clear_error(&error);
        }
        if (sink)
            return sink;
    }
    GstElement *sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink)
        qCWarning(lcPlayback) << "no audio sink element available";
    return sink;
}

GstElement *createTempoFilter()
{
    GstElement *filter = gst_element_factory_make("scaletempo", nullptr);
    if (!filter)
        qCWarning(lcPlayback) << "scaletempo missing: speed changes will change the pitch";
    return filter;
}

QString withoutQueries(const QString &text)
{
    // A match ends at whitespace, a comma, a semicolon, a bracket or a quote, so "a.mp3?t=1,
    // failed" becomes "a.mp3?…, failed".
    static const QRegularExpression query(QStringLiteral(R"re(\?[^\s,;()"']*)re"));
    return QString(text).replace(query, QStringLiteral("?…"));
}

std::optional<QString> titleOf(GstMessage *tagMessage)
{
    GstTagList *tags = nullptr;
    gst_message_parse_tag(tagMessage, &tags);
    if (!tags)
        return std::nullopt;
    std::optional<QString> title;
    gchar *text = nullptr;
    if (gst_tag_list_get_string(tags, GST_TAG_TITLE, &text)) {
        title = QString::fromUtf8(text).trimmed();
        g_free(text);
    }
    gst_tag_list_unref(tags);
    return title;
}

QByteArray factoryName(GstObject *object)
{
    if (!object || !GST_IS_ELEMENT(object))
        return {};
    GstElementFactory *factory = gst_element_get_factory(GST_ELEMENT(object));
    return factory ? QByteArray(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) : QByteArray();
}

} // namespace wavelorn::gst
