#include "gst/gst_support.h"

#include "core/logging.h"
#include "core/timing_trace.h"

#include <QRegularExpression>

#include <mutex>

namespace wavelorn::gst {

void preferLeanDecoding()
{
    GstRegistry *registry = gst_registry_get();
    // gst-libav registers two dozen type finders of its own. Whenever the standard ones are not
    // certain (an MP3 stream, always), type finding calls them all, and loading them maps
    // libavcodec, libavfilter and what they link (x265, flite, librsvg): 40 MB and 0.2 s
    // before the first audio. The standard type finders know every format of radio and podcasts.
    GList *finders = gst_type_find_factory_get_list();
    for (GList *item = finders; item; item = item->next) {
        auto *feature = GST_PLUGIN_FEATURE(item->data);
        const gchar *plugin = gst_plugin_feature_get_plugin_name(feature);
        if (plugin && g_str_equal(plugin, "libav"))
            gst_registry_remove_feature(registry, feature);
    }
    gst_plugin_feature_list_free(finders);
    // Debian ranks mpg123 and libav's MP3 decoders alike, and the name decides: libav. Both decode
    // MP3 well; mpg123's is a fraction of the size.
    if (GstPluginFeature *mpg123 = gst_registry_lookup_feature(registry, "mpg123audiodec")) {
        if (gst_plugin_feature_get_rank(mpg123) < GST_RANK_PRIMARY)
            gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
        gst_object_unref(mpg123);
    }
    // AAC (the service's HLS, M4A episodes) likewise: libav's decoder brought libavcodec,
    // libavfilter and what they link (flite's voices, librsvg) into memory, 30 MB; faad
    // decodes AAC on its own. What faad does not take (LATM) still goes to libav.
    if (GstPluginFeature *faad = gst_registry_lookup_feature(registry, "faad")) {
        if (gst_plugin_feature_get_rank(faad) <= GST_RANK_PRIMARY)
            gst_plugin_feature_set_rank(faad, GST_RANK_PRIMARY + 1);
        gst_object_unref(faad);
    }
}

void ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, []() {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        preferLeanDecoding();
        traceTiming("gst-initialised");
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
