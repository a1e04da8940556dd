/*
 * Handlers change a table of sessions under m_mutex, and one worker thread acts on it about every
 * 100 ms. findOrCreate only enters a session; a later tick builds its pipeline, polls it and moves
 * its state on, and m_changed wakes whoever waits in startOrJoin. Sessions that leave the table
 * pass through m_retired, so that the worker still stops their pipelines. start must have run, or
 * new sessions stay in Starting; stop joins the worker before it clears up.
 */
#include "hls/hls_service.h"

#include "core/log.h"
#include "core/secrets.h"
#include "http/api_error.h"
#include "http/json_reply.h"

#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace wavelorn::devservice {

namespace {

// Notifying m_changed does not cut this pause short unless the service is stopping, so a new or
// frozen session may wait a full tick before the worker sees it.
constexpr auto kTick = std::chrono::milliseconds(100);

// Uses the overload that reports errors instead of throwing: an exception that escaped the worker
// thread would end the process.
void removeFolder(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace

// Goes from Starting to Ready, and from either to Failed or Frozen; nothing leads back. The key,
// secret, url and directory are set before the session enters the table and stay fixed, so the
// worker reads them without the lock, while state, title and times need m_mutex. Shared ownership
// lets a waiting handler or a running tick keep using a session that has left the table.
struct HlsService::Session
{
    enum class State { Starting, Ready, Failed, Frozen };

    std::string key;
    std::string secret;
    std::string url;
    std::string directory;
    State state = State::Starting;
    std::string error;
    std::string title;
    TitleSource source = TitleSource::Unknown;
    Clock::time_point lastKeepalive;
    // Started by a prefetch and never asked for since: the first to make room.
    bool prefetchOnly = false;
    // Only the worker thread touches it.
    std::unique_ptr<HlsPipeline> pipeline;
    bool pipelineStopped = false; // of a frozen session
};

HlsService::HlsService(HlsSettings settings, const ShutdownSignal &shutdown)
    : m_settings(std::move(settings)), m_shutdown(shutdown)
{
}

HlsService::~HlsService()
{
    stop();
}

// Call it once: assigning to a thread that is still joinable ends the process. An exception from
// creating the root folder leaves no worker behind.
void HlsService::start()
{
    std::filesystem::create_directories(m_settings.directory);
    m_worker = std::thread([this] { run(); });
}

// The worker is joined first, because only then may this thread touch the pipelines. A second
// call, such as the destructor's, finds nothing left to stop. m_stopping stays set, so the service
// cannot be started again. The whole root folder goes, with whatever else is in it.
void HlsService::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    std::vector<std::shared_ptr<Session>> all;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &[key, session] : m_sessions)
            all.push_back(session);
        m_sessions.clear();
        all.insert(all.end(), m_retired.begin(), m_retired.end());
        m_retired.clear();
    }
    retire(std::move(all));
    if (!m_settings.directory.empty())
        removeFolder(m_settings.directory);
}

std::shared_ptr<HlsService::Session> HlsService::findOrCreate(const std::string &url, bool prefetch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        throw ApiError(503, "the service is shutting down");
    const auto now = Clock::now();
    for (auto &[key, session] : m_sessions) {
        // A frozen session stays for the listeners it stalled; whoever starts again gets a fresh one.
        if (session->url != url || session->state == Session::State::Failed || session->state == Session::State::Frozen)
            continue;
        session->lastKeepalive = now;
        // A real start clears the flag, and a later prefetch cannot set it again: true && false
        // gives false, false && true stays false. A session someone waits for is thus never
        // evicted to make room.
        session->prefetchOnly = session->prefetchOnly && prefetch;
        return session;
    }
    // Frozen sessions count towards the limit too. With the default of 8, a ninth address replaces
    // the prefetched session that has been idle longest; if there is none, a prefetch gets null
    // and a start gets a 503.
    if (int(m_sessions.size()) >= m_settings.maxSessions) {
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it->second->prefetchOnly && (oldest == m_sessions.end() || it->second->lastKeepalive < oldest->second->lastKeepalive))
                oldest = it;
        if (oldest == m_sessions.end()) {
            if (prefetch)
                return nullptr;
            throw ApiError(503, "too many stations are being packaged; try again later");
        }
        logLine("[hls] making room: stopped the prefetched " + oldest->second->url);
        m_retired.push_back(oldest->second);
        m_sessions.erase(oldest);
    }
    auto session = std::make_shared<Session>();
    // The key names the session in the API; the secret names its folder, both on disk and in URLs.
    session->key = randomToken(16);
    session->secret = randomToken(16);
    session->url = url;
    session->directory = m_settings.directory + "/" + session->secret;
    session->lastKeepalive = now;
    session->prefetchOnly = prefetch;
    m_sessions.emplace(session->key, session);
    logLine("[hls] packaging " + url + (prefetch ? " (prefetch)" : ""));
    return session;
}

// The session may already be ready or failed when the lock is taken; the predicate is tested
// before waiting, so no wake-up is missed. A timeout leaves the session running, and a retry joins
// it instead of starting over.
HlsSessionView HlsService::startOrJoin(const std::string &url, std::chrono::milliseconds wait)
{
    const std::shared_ptr<Session> session = findOrCreate(url, false);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, wait, [&] { return session->state != Session::State::Starting || m_stopping; });
    switch (session->state) {
    case Session::State::Ready:
    case Session::State::Frozen:
        return view(*session);
    case Session::State::Failed:
        throw ApiError(502, "the station's stream could not be packaged: " + session->error);
    case Session::State::Starting:
        break;
    }
    if (m_stopping)
        throw ApiError(503, "the service is shutting down");
    throw ApiError(504, "the station's stream did not start in time");
}

bool HlsService::warm(const std::string &url)
{
    return findOrCreate(url, true) != nullptr;
}

bool HlsService::keepalive(const std::string &stationKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(stationKey);
    if (it == m_sessions.end())
        return false;
    it->second->lastKeepalive = Clock::now();
    it->second->prefetchOnly = false;
    return true;
}

// Takes no lock itself: the caller must hold m_mutex. A frozen session is reported as ready as
// well, since its playlist can still be fetched.
HlsSessionView HlsService::view(const Session &session) const
{
    HlsSessionView v;
    v.stationKey = session.key;
    v.secret = session.secret;
    v.url = session.url;
    v.directory = session.directory;
    v.title = session.title;
    v.source = session.source;
    v.ready = session.state == Session::State::Ready || session.state == Session::State::Frozen;
    v.frozen = session.state == Session::State::Frozen;
    return v;
}

std::optional<HlsSessionView> HlsService::byKey(const std::string &stationKey) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(stationKey);
    if (it == m_sessions.end())
        return std::nullopt;
    return view(*it->second);
}

// The table is ordered by key, so a secret has to be searched for. Neither lookup refreshes
// lastKeepalive.
std::optional<HlsSessionView> HlsService::bySecret(const std::string &secret) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &[key, session] : m_sessions)
        if (constantTimeEquals(session->secret, secret))
            return view(*session);
    return std::nullopt;
}

int HlsService::kill(const std::string &stationKey, bool freeze)
{
    int count = 0;
    std::vector<std::shared_ptr<Session>> frozen;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (!stationKey.empty() && it->first != stationKey) {
                ++it;
                continue;
            }
            ++count;
            logLine(std::string("[hls] ") + (freeze ? "froze " : "killed ") + it->second->url);
            if (freeze) {
                it->second->state = Session::State::Frozen;
                frozen.push_back(it->second);
                ++it;
            } else {
                it->second->state = Session::State::Failed;
                it->second->error = "stopped on request";
                m_retired.push_back(it->second);
                it = m_sessions.erase(it);
            }
        }
        // The caller may look at the playlist next: it must not grow any more by then.
        m_changed.notify_all();
        // Waiting releases the lock, which the worker needs to set pipelineStopped. Without a
        // freeze the list is empty, all_of is true at once and nothing waits.
        m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
            return m_stopping || std::all_of(frozen.begin(), frozen.end(), [](const auto &s) { return s->pipelineStopped; });
        });
    }
    m_changed.notify_all();
    return count;
}

QJsonArray HlsService::list() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray out;
    const auto now = Clock::now();
    for (const auto &[key, session] : m_sessions) {
        const HlsSessionView v = view(*session);
        out.append(QJsonObject{
            {QStringLiteral("stationKey"), qs(v.stationKey)},
            {QStringLiteral("url"), qs(v.url)},
            {QStringLiteral("directory"), qs(v.directory)},
            {QStringLiteral("ready"), v.ready},
            {QStringLiteral("frozen"), v.frozen},
            {QStringLiteral("prefetchOnly"), session->prefetchOnly},
            {QStringLiteral("title"), qs(v.title)},
            {QStringLiteral("source"), QString::fromLatin1(titleSourceName(v.source))},
            {QStringLiteral("idleSeconds"),
             qint64(std::chrono::duration_cast<std::chrono::seconds>(now - session->lastKeepalive).count())},
        });
    }
    return out;
}

void HlsService::run()
{
    while (!m_shutdown.isSet()) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_changed.wait_for(lock, kTick, [this] { return m_stopping; }))
                return;
        }
        tick();
    }
}

void HlsService::tick()
{
    std::vector<std::shared_ptr<Session>> live;
    std::vector<std::shared_ptr<Session>> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = Clock::now();
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            // Exactly keepaliveTimeout is still in time. Frozen sessions expire here as well.
            if (now - it->second->lastKeepalive > m_settings.keepaliveTimeout) {
                logLine("[hls] no keepalive, stopped " + it->second->url);
                m_retired.push_back(it->second);
                it = m_sessions.erase(it);
            } else {
                live.push_back(it->second);
                ++it;
            }
        }
        retired.swap(m_retired);
    }
    // Comes before the live sessions, so an evicted pipeline is gone before the one that replaced
    // it is built.
    retire(std::move(retired));

    bool changed = false;
    for (const std::shared_ptr<Session> &session : live) {
        Session::State state;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            state = session->state;
        }
        if (state == Session::State::Frozen) {
            freezePipeline(*session);
            continue;
        }
        if (state == Session::State::Failed) {
            session->pipeline.reset();
            continue;
        }
        std::optional<std::string> failure;
        HlsPipelineUpdate update;
        if (!session->pipeline) {
            std::error_code error;
            std::filesystem::create_directories(session->directory, error);
            session->pipeline = std::make_unique<HlsPipeline>(session->url, session->directory, m_settings.segmentSeconds,
                                                              m_settings.windowSeconds);
            std::string why;
            if (error)
                failure = "cannot create the session folder";
            else if (!session->pipeline->start(why))
                failure = why;
        }
        if (!failure) {
            // Runs without the lock, so handlers are not held up by a slow pipeline.
            update = session->pipeline->poll();
            failure = update.error;
        }
        // Players start three target durations behind the live edge (and GStreamer's demuxer never
        // gets going on a one-segment live playlist): a session is ready with three segments.
        const bool firstSegment = !failure && state == Session::State::Starting && session->pipeline->listsSegments(3);

        std::lock_guard<std::mutex> lock(m_mutex);
        // The source goes first: an update with both source None and a title then ends as Stream.
        if (update.source)
            session->source = *update.source;
        if (update.title) {
            session->title = *update.title;
            // Titles that come with no ICY header are in-stream tags.
            if (session->source == TitleSource::None || session->source == TitleSource::Unknown)
                session->source = TitleSource::Stream;
        }
        if (failure) {
            logLine("[hls] " + session->url + ": " + *failure);
            session->error = *failure;
            if (session->state != Session::State::Failed) {
                session->state = Session::State::Failed;
                const auto it = m_sessions.find(session->key);
                // The session may have been evicted during the poll and be in m_retired already;
                // this check keeps it from being added twice.
                if (it != m_sessions.end() && it->second == session) {
                    m_sessions.erase(it);
                    m_retired.push_back(session);
                }
            }
            changed = true;
        } else if (firstSegment && session->state == Session::State::Starting) {
            // The state was checked again under the lock, so a kill or freeze that came during the
            // poll is not overwritten.
            session->state = Session::State::Ready;
            changed = true;
        }
    }
    if (changed)
        m_changed.notify_all();
}

// A stopping hlssink2 writes its last segments and ends the playlist; a frozen session keeps the
// playlist as it was, still live, as a stalled packager would leave it.
void HlsService::freezePipeline(Session &session)
{
    if (session.pipelineStopped)
        return;
    const std::string path = session.directory + "/" + HlsPipeline::kPlaylistName;
    std::string playlist;
    // The text must be taken before the reset, which changes the file. It is put back through a
    // temporary file and a rename, so no reader sees a half-written playlist.
    if (std::ifstream in(path, std::ios::binary); in) {
        std::ostringstream text;
        text << in.rdbuf();
        playlist = text.str();
    }
    session.pipeline.reset();
    if (!playlist.empty()) {
        std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
        out << playlist;
        out.close();
        std::error_code ignored;
        std::filesystem::rename(path + ".tmp", path, ignored);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        session.pipelineStopped = true;
    }
    m_changed.notify_all();
}

// Call it on the worker, or after the worker is joined, and without the lock. The pipeline stops
// before its folder is removed, as stopping still writes files.
void HlsService::retire(std::vector<std::shared_ptr<Session>> sessions)
{
    for (const std::shared_ptr<Session> &session : sessions) {
        session->pipeline.reset();
        removeFolder(session->directory);
    }
}

} // namespace wavelorn::devservice
