#pragma once

#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace wavelorn::devspeaker {

// playbin3 into the configured sink. Not thread-safe: the speaker calls it under its lock. The
// byte and time counters at the sink are written from the streaming thread.
class Player
{
public:
    enum class Target { Stopped, Playing, Paused };

    struct Events
    {
        std::function<void()> ended;
        std::function<void(const QString &)> failed;
        std::function<void(const QString &)> titleChanged;
    };

    Player();
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Builds the pipeline; false with the reason when the sink description does not work.
    bool init(const QString &sinkDescription, QString &error);
    void setEvents(Events events) { m_events = std::move(events); }

    // Stops and takes the new address; nothing plays until play().
    void load(const QString &url);
    void play();
    void pause();
    void stop();
    // Stream time; applied once the pipeline has prerolled when it has not yet.
    void seek(qint64 positionNs);

    Target target() const { return m_target; }
    // The pipeline is in PLAYING and not refilling its buffer.
    bool isFlowing() const;
    qint64 positionNs() const; // -1 when unknown
    qint64 durationNs() const; // -1 when unknown (live streams)
    // Decoded audio that reached the sink since the last start: bytes and its play time.
    qint64 bytesAtSink() const { return m_shared->bytes.load(); }
    qint64 timeAtSinkNs() const { return m_shared->timeNs.load(); }
    bool audioHasFlowed() const { return m_shared->firstBuffer.load(); }

    const QString &title() const { return m_title; }
    const QString &artist() const { return m_artist; }
    const QString &album() const { return m_album; }

    void setVolume(int percent);
    void setMute(bool mute);

    // Handles what the pipeline reported; call often from the main thread.
    void pollBus();

private:
    struct Shared
    {
        std::atomic<qint64> bytes{0};
        std::atomic<qint64> timeNs{0};
        std::atomic<bool> firstBuffer{false};
        std::atomic<bool> announced{false};
    };
    static GstPadProbeReturn onBuffer(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    void resetCounters();
    void applyPendingSeek();
    void handleTags(GstTagList *tags);

    GstElement *m_playbin = nullptr;
    GstBus *m_bus = nullptr;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    Events m_events;
    QString m_url;
    Target m_target = Target::Stopped;
    bool m_buffering = false;
    bool m_live = false;
    bool m_prerolled = false;
    GstState m_state = GST_STATE_NULL;
    std::optional<qint64> m_pendingSeekNs;
    mutable qint64 m_lastPositionNs = 0;
    QString m_title;
    QString m_artist;
    QString m_album;
};

// "H:MM:SS", as speakers write times.
QString formatTime(qint64 ns);
// "H:MM:SS" or "HH:MM:SS" to nanoseconds; nothing for anything else.
std::optional<qint64> parseTime(const QString &text);

} // namespace wavelorn::devspeaker
