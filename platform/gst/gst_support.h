#pragma once

#include <QByteArray>
#include <QString>

#include <gst/gst.h>

#include <memory>
#include <optional>

namespace wavelorn::gst {

// gst_init for the whole process, whoever asks first.
void ensureInitialised();
// Keeps type finding and MP3 decoding away from gst-libav (see the definition for why).
void preferLeanDecoding();

// The output of every pipeline: the gst-launch description in WAVELORN_AUDIO_SINK when it
// parses (tests and headless runs use "fakesink sync=true"), else autoaudiosink. Floating
// reference; null only when no sink element exists at all.
GstElement *createAudioSink();

// The audio filter that keeps pitch at rates other than 1.0; null when the plugin is missing.
GstElement *createTempoFilter();

struct ObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            gst_object_unref(object);
    }
};
template<typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

// GStreamer's texts quote the URLs they failed on, and a relay URL carries the session token
// in its query: every query goes before a text reaches a log or the screen.
QString withoutQueries(const QString &text);

// The title of a TAG message, if it has one (for a radio stream: its ICY StreamTitle).
std::optional<QString> titleOf(GstMessage *tagMessage);

// The name of the factory an element was made by ("souphttpsrc"), empty for anything else.
QByteArray factoryName(GstObject *object);

} // namespace wavelorn::gst
