#pragma once

#include "core/shutdown_signal.h"
#include "hls/hls_pipeline.h"

#include <QJsonArray>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wavelorn::devservice {

struct HlsSettings
{
    int segmentSeconds = 4;
    int windowSeconds = 600;
    std::chrono::seconds keepaliveTimeout{180};
    int maxSessions = 8;
    std::string directory; // each session gets a folder below it
};

// A session as the routes see it.
struct HlsSessionView
{
    std::string stationKey;
    std::string secret; // the unguessable folder of its playlist and segments
    std::string url;
    std::string directory;
    std::string title;
    TitleSource source = TitleSource::Unknown;
    bool ready = false;
    bool frozen = false;
};

// The HLS packaging sessions, one per station address, shared by every listener who plays it.
// A session lives while keepalives (or starts) keep coming; then its pipeline stops and its
// folder goes. All pipelines are built, read and stopped on one worker thread; handler threads
// only touch the session table under the lock.
class HlsService
{
public:
    HlsService(HlsSettings settings, const ShutdownSignal &shutdown);
    ~HlsService();
    HlsService(const HlsService &) = delete;
    HlsService &operator=(const HlsService &) = delete;

    void start();
    // Stops every session and removes the folders.
    void stop();

    // Starts a session for the address or joins the running one, and waits until its playlist
    // lists a segment. Throws ApiError: 502 when the station cannot be packaged, 503 when there
    // is no room for another session, 504 when the first segment takes too long.
    HlsSessionView startOrJoin(const std::string &url, std::chrono::milliseconds wait);
    // Starts a session without waiting for it (a station the listener may skip to next); false
    // when there is no room.
    bool warm(const std::string &url);
    bool keepalive(const std::string &stationKey);
    std::optional<HlsSessionView> byKey(const std::string &stationKey) const;
    std::optional<HlsSessionView> bySecret(const std::string &secret) const;

    // Test controls: ends a session at once (its files go), or freezes it (the pipeline stops,
    // the playlist stays as it is). An empty key means every session. The number affected.
    int kill(const std::string &stationKey, bool freeze);
    QJsonArray list() const;

private:
    struct Session;
    using Clock = std::chrono::steady_clock;

    std::shared_ptr<Session> findOrCreate(const std::string &url, bool prefetch);
    HlsSessionView view(const Session &session) const;
    void run();
    void tick();
    void freezePipeline(Session &session);
    void retire(std::vector<std::shared_ptr<Session>> sessions);

    HlsSettings m_settings;
    const ShutdownSignal &m_shutdown;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::shared_ptr<Session>> m_sessions; // by station key
    std::vector<std::shared_ptr<Session>> m_retired;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace wavelorn::devservice
