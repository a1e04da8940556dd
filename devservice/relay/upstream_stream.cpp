/*
 * Fetches a station on its own thread and hands the result over through a bounded queue. open()
 * starts the thread and waits for m_head or m_ended; fetch() fills m_chunks, and read() empties it
 * and wakes a fetch that was held back. The head, queue and end state are shared under m_mutex,
 * with m_cond signalling changes in both directions. open() is meant to be called once, before
 * read().
 */
#include "relay/upstream_stream.h"

#include <QUrl>

namespace wavelorn::devservice {

namespace {

constexpr std::size_t kMaxBuffered = 512 * 1024;

} // namespace

UpstreamStream::UpstreamStream(std::string url, bool icy) : m_url(std::move(url)), m_icy(icy)
{
}

UpstreamStream::~UpstreamStream()
{
    close();
}

std::optional<UpstreamStream::Head> UpstreamStream::open(std::chrono::milliseconds wait, std::string &error)
{
    const QUrl url(QString::fromStdString(m_url));
    if (!url.isValid() || url.host().isEmpty()) {
        error = "not a valid address";
        return std::nullopt;
    }
    std::string origin = url.scheme().toLower().toStdString() + "://" + url.host(QUrl::FullyEncoded).toStdString();
    // QUrl gives -1 when the address names no port. With port 8000, path /live and query x=1, the
    // origin ends in :8000 and the target is /live?x=1.
    if (url.port() > 0)
        origin += ":" + std::to_string(url.port());
    std::string target = url.path(QUrl::FullyEncoded).toStdString();
    if (target.empty())
        target = "/";
    if (url.hasQuery())
        target += "?" + url.query(QUrl::FullyEncoded).toStdString();
    m_client = std::make_unique<httplib::Client>(origin);
    m_client->set_connection_timeout(5);
    m_client->set_read_timeout(15);
    // A redirect comes back as its own status, so the fetch stays on the address it was given.
    m_client->set_follow_location(false);
    m_thread = std::thread([this, target] { fetch(target); });

    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, wait, [this] { return m_head || m_ended; });
    if (m_head)
        return m_head;
    error = m_ended ? m_error : std::string("the station did not answer in time");
    return std::nullopt;
}

void UpstreamStream::fetch(const std::string &target)
{
    httplib::Headers headers{{"User-Agent", "wavelorn-devservice"}};
    if (m_icy)
        headers.emplace("Icy-MetaData", "1");
    const auto result = m_client->Get(
        target, headers,
        [this](const httplib::Response &response) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_head = Head{response.status, response.headers};
            }
            m_cond.notify_all();
            // Any other status ends the fetch without a body, but the head is already stored, so
            // open() can still report that status.
            return response.status == 200 && !m_stop;
        },
        [this](const char *data, std::size_t length) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The limit is tested before the chunk is added, so the buffer may pass it by one
            // chunk: at 520,000 bytes, 16,000 more are accepted, and the next chunk waits until
            // read() has emptied the queue.
            m_cond.wait(lock, [this] { return m_buffered < kMaxBuffered || m_stop; });
            if (m_stop)
                return false;
            m_chunks.emplace_back(data, length);
            m_buffered += length;
            lock.unlock();
            m_cond.notify_all();
            return true;
        });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        if (!m_head)
            m_error = httplib::to_string(result.error());
    }
    m_cond.notify_all();
}

UpstreamStream::Read UpstreamStream::read(std::string &out, std::chrono::milliseconds wait)
{
    out.clear();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, wait, [this] { return !m_chunks.empty() || m_ended; });
    // Chunks left when the station ended are delivered first; End comes once the queue is empty.
    if (m_chunks.empty())
        return m_ended ? Read::End : Read::Idle;
    while (!m_chunks.empty()) {
        out += m_chunks.front();
        m_chunks.pop_front();
    }
    m_buffered = 0;
    lock.unlock();
    m_cond.notify_all();
    return Read::Data;
}

void UpstreamStream::close()
{
    m_stop = true;
    m_cond.notify_all();
    if (m_client)
        m_client->stop();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace wavelorn::devservice
