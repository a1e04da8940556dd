#pragma once

#include <QObject>

#include <gst/gst.h>

#include <functional>
#include <vector>

namespace wavelorn::gst {

// Loads and initialises, before the first tap on a station, what playing it needs: the HTTP
// source, type finding, the MP3 and Ogg Vorbis decoders and the audio sink, by prerolling a
// fraction of a second of silence of each format from memory (paused: nothing is heard). A
// station's first audio then waits only for the network. Ends at the first real source.
class WarmUp : public QObject
{
    Q_OBJECT
public:
    explicit WarmUp(std::function<GstElement *()> makeSink, QObject *parent = nullptr);
    ~WarmUp() override;

    void start();
    void cancel();
    bool finished() const { return m_next >= m_uris.size() && !m_playbin; }

private:
    static gboolean onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    void runNext();
    void endCurrent();

    std::function<GstElement *()> m_makeSink;
    std::vector<QByteArray> m_uris;
    size_t m_next = 0;
    GstElement *m_playbin = nullptr;
    guint m_watch = 0;
};

} // namespace wavelorn::gst
