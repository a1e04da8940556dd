/*
 * Parses a live playlist into header lines and segments, drops segments from the end and writes
 * the rest back. The header, including any media sequence number before the first segment, stays
 * valid because nothing is removed from the front.
 */
#include "hls/hls_playlist.h"

#include <sstream>
#include <vector>

namespace wavelorn::devservice {

std::string heldBackPlaylist(const std::string &playlist, int backSeconds, const std::string &segmentBase)
{
    struct Segment
    {
        std::string info;
        std::string uri;
        double seconds = 0;
    };
    std::string head;
    std::vector<Segment> segments;
    std::string pendingInfo;
    std::istringstream in(playlist);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line == "#EXT-X-ENDLIST")
            continue;
        if (line.rfind("#EXTINF:", 0) == 0) {
            pendingInfo = line;
        } else if (line.front() != '#') {
            Segment segment{pendingInfo, line, 0};
            // A segment without a readable duration counts as 0 seconds.
            try {
                segment.seconds = std::stod(pendingInfo.substr(8));
            } catch (const std::exception &) {
            }
            segments.push_back(segment);
            pendingInfo.clear();
        } else if (segments.empty() && pendingInfo.empty()) {
            head += line + "\n";
        }
    }
    double held = 0;
    // With six 4 s segments and backSeconds 10, three are dropped (4, 8, 12) and three stay.
    while (segments.size() > 1 && held < backSeconds) {
        held += segments.back().seconds;
        segments.pop_back();
    }
    std::string out = head;
    for (const Segment &segment : segments) {
        if (!segment.info.empty())
            out += segment.info + "\n";
        // Addresses that already contain "://" are kept as they are.
        out += (segment.uri.find("://") == std::string::npos ? segmentBase + segment.uri : segment.uri) + "\n";
    }
    return out;
}

} // namespace wavelorn::devservice
