#pragma once

#include "core/database.h"

#include <string>
#include <vector>

namespace wavelorn::devservice {

struct ProbeResult
{
    std::string status; // "ok", "http_error", "not_audio" or "unreachable"
    int httpStatus = 0;
    std::string detail;
    std::string icyName;
    std::string codec;
    int bitrate = 0;
    bool ok() const { return status == "ok"; }
};

// Checks that an address answers with audio. Like the relay it fetches only addresses a station
// already streams from (a catalogue station's or any listener's) or this service's own and its
// Icecast's, over http(s): an administrator's typing never makes the service reach other hosts.
// Each probe waits a few seconds at most and reads no audio.
class StreamProbe
{
public:
    StreamProbe(Database &db, std::vector<std::string> ownOrigins);

    // Throws ApiError(400) for an address that is not http(s), 403 for one outside the limits.
    void requireAllowed(const std::string &url) const;
    ProbeResult probe(const std::string &url) const;

private:
    Database &m_db;
    std::vector<std::string> m_origins;
};

} // namespace wavelorn::devservice
