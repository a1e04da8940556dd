#pragma once

#include "core/shutdown_signal.h"

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace wavelorn::devservice {

// Passes a station's stream through the service. A relay opened with a session id ("sid") lasts
// while keepalives for that id keep coming; one without an id lasts as long as its listener.
class RelayService
{
public:
    RelayService(std::chrono::seconds keepaliveTimeout, const ShutdownSignal &shutdown);

    // Answers with the station's bytes, and its ICY headers when the listener asked for ICY
    // metadata. Throws ApiError(502) when the station cannot be reached or does not answer 200.
    void relay(httplib::Response &res, const std::string &url, bool icy, const std::string &sid);
    // Keeps a relay's session id alive; false for an id that is unknown or has expired.
    bool keepalive(const std::string &sid);

private:
    using Clock = std::chrono::steady_clock;
    bool alive(const std::string &sid);

    std::chrono::seconds m_timeout;
    const ShutdownSignal &m_shutdown;
    std::mutex m_mutex;
    std::map<std::string, Clock::time_point> m_sids;
};

// A session id as clients make them: a UUID's text, or anything as short and plain.
bool isValidSid(const std::string &sid);

} // namespace wavelorn::devservice
