/*
 * Relays a station's stream to a listener through an UpstreamStream. relay() waits for the
 * station's head, copies the headers that matter and leaves a content provider that pumps bytes
 * until the station ends, the service shuts down or the session expires. Sessions are times in
 * m_sids, guarded by m_mutex: relay() and keepalive() renew them, and alive() checks them between
 * reads.
 */
#include "relay/relay_service.h"

#include "core/text.h"
#include "http/api_error.h"
#include "relay/upstream_stream.h"

#include <algorithm>
#include <cctype>

namespace wavelorn::devservice {

namespace {

constexpr auto kHeadWait = std::chrono::seconds(10);
// Bounds each wait for bytes, so that a silent station does not keep the pump from noticing a
// shutdown or an expired session.
constexpr auto kReadWait = std::chrono::milliseconds(250);

} // namespace

bool isValidSid(const std::string &sid)
{
    return !sid.empty() && sid.size() <= 64 && std::all_of(sid.begin(), sid.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
}

RelayService::RelayService(std::chrono::seconds keepaliveTimeout, const ShutdownSignal &shutdown)
    : m_timeout(keepaliveTimeout), m_shutdown(shutdown)
{
}

void RelayService::relay(httplib::Response &res, const std::string &url, bool icy, const std::string &sid)
{
    // Shared with the two callbacks below, which run after this method has returned.
    auto upstream = std::make_shared<UpstreamStream>(url, icy);
    std::string error;
    const auto head = upstream->open(kHeadWait, error);
    if (!head)
        throw ApiError(502, "the station could not be reached: " + error);
    if (head->status != 200)
        throw ApiError(502, "the station answered HTTP " + std::to_string(head->status));
    // Recorded once the station has answered 200, so a failed attempt leaves no session behind.
    if (!sid.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sids[sid] = Clock::now();
    }
    std::string contentType = "audio/mpeg";
    for (const auto &[name, value] : head->headers) {
        const std::string key = asciiLower(name);
        // icy-metaint tells a player that metadata is interleaved with the audio. Passed to a
        // listener who did not ask for it, it would make the player cut audio bytes out as titles.
        if (key.rfind("icy-", 0) == 0 && (icy || key != "icy-metaint"))
            res.set_header(key, value);
        else if (key == "content-type")
            contentType = value;
    }
    res.set_header("Cache-Control", "no-cache, no-store");
    // No length: the end of the stream is the end of the connection.
    res.set_header("Connection", "close");
    res.status = 200;
    res.set_content_provider(
        contentType,
        [this, upstream, sid](std::size_t, httplib::DataSink &sink) {
            std::string bytes;
            while (!m_shutdown.isSet() && (sid.empty() || alive(sid))) {
                switch (upstream->read(bytes, kReadWait)) {
                case UpstreamStream::Read::Data:
                    return sink.write(bytes.data(), bytes.size());
                case UpstreamStream::Read::End:
                    sink.done();
                    return true;
                case UpstreamStream::Read::Idle:
                    break;
                }
            }
            return false;
        },
        [upstream](bool) { upstream->close(); });
}

bool RelayService::alive(const std::string &sid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sids.find(sid);
    // An age equal to the timeout still counts: with 30 seconds, a session lives at 30 and is over
    // just past it.
    return it != m_sids.end() && Clock::now() - it->second <= m_timeout;
}

bool RelayService::keepalive(const std::string &sid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = Clock::now();
    // Expired sessions are dropped before the lookup, so a late keepalive cannot revive one.
    std::erase_if(m_sids, [&](const auto &entry) { return now - entry.second > m_timeout; });
    const auto it = m_sids.find(sid);
    if (it == m_sids.end())
        return false;
    it->second = now;
    return true;
}

} // namespace wavelorn::devservice
