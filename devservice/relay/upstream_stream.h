#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace wavelorn::devservice {

// One GET of a station's stream on a thread of its own, so that a handler can wait for its head,
// answer with the station's headers, and then pass the bytes on as they come. When the reader
// falls behind, the fetch waits rather than holding more than a little audio.
class UpstreamStream
{
public:
    struct Head
    {
        int status = 0;
        httplib::Headers headers;
    };
    enum class Read { Data, Idle, End };

    // With icy, the station is asked for ICY metadata ("Icy-MetaData: 1").
    UpstreamStream(std::string url, bool icy);
    ~UpstreamStream();
    UpstreamStream(const UpstreamStream &) = delete;
    UpstreamStream &operator=(const UpstreamStream &) = delete;

    // Connects and waits for the status and headers; nullopt with a reason when none came.
    std::optional<Head> open(std::chrono::milliseconds wait, std::string &error);
    // The bytes that came since the last read, waiting up to `wait` for some.
    Read read(std::string &out, std::chrono::milliseconds wait);
    void close();

private:
    void fetch(const std::string &target);

    std::string m_url;
    bool m_icy;
    std::unique_ptr<httplib::Client> m_client;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::optional<Head> m_head;
    std::deque<std::string> m_chunks;
    std::size_t m_buffered = 0;
    bool m_ended = false;
    std::string m_error;
};

} // namespace wavelorn::devservice
