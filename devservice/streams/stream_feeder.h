#pragma once

#include "core/shutdown_signal.h"
#include "streams/icecast_supervisor.h"
#include "streams/tone_synth.h"

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wavelorn::devservice {

struct DemoMount
{
    std::string mount; // "/melody.mp3"
    bool ogg = false;  // Ogg Vorbis, else MP3
    int bitrateKbps = 128;
    Sound sound = Sound::Melody;
    std::string name;
    std::string genre;
    std::string description;
    std::vector<std::string> titles; // "Artist - Title", announced in turn
};

// Feeds one Icecast mount from an in-process GStreamer pipeline (synthesised audio, encoder,
// shout2send) and announces a new title every interval: on MP3 through Icecast's admin metadata
// update, on Ogg by ending the current chain and starting a new one whose Vorbis comments carry
// the title. Reconnects when Icecast goes away.
class StreamFeeder
{
public:
    StreamFeeder(DemoMount mount, IcecastAccess icecast, std::chrono::seconds titleInterval, const ShutdownSignal &shutdown);
    ~StreamFeeder();
    StreamFeeder(const StreamFeeder &) = delete;
    StreamFeeder &operator=(const StreamFeeder &) = delete;

    void start();
    void stop();

private:
    void run();
    bool build(std::string &error);
    void teardown();
    std::string title(std::size_t index) const;
    bool announce(const std::string &title);
    bool updateIcecastMetadata(const std::string &title);
    bool swapOggChain(const std::string &title);
    bool addOggChain(const std::string &title);
    void pushAudio();
    void log(const std::string &text) const;

    static GstPadProbeReturn onBlocked(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static GstPadProbeReturn onChainEvent(GstPad *pad, GstPadProbeInfo *info, gpointer self);

    enum class Swap { Idle, Blocked, Drained };

    DemoMount m_mount;
    IcecastAccess m_icecast;
    std::chrono::seconds m_interval;
    const ShutdownSignal &m_shutdown;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    std::unique_ptr<ToneSynth> m_synth;
    std::uint64_t m_pipelineFrames = 0;
    GstElement *m_pipeline = nullptr;
    GstElement *m_source = nullptr;
    GstElement *m_convert = nullptr;
    GstElement *m_encoder = nullptr;
    GstElement *m_mux = nullptr;
    GstElement *m_sink = nullptr;
    std::size_t m_nextTitle = 0;

    std::mutex m_swapMutex;
    std::condition_variable m_swapCond;
    Swap m_swap = Swap::Idle;
};

} // namespace wavelorn::devservice
