#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wavelorn {

// The service's now-playing side channel for an HLS session: {"source": "icy"|"none"|..., "title": "..."}.
struct NowPlayingReply
{
    // The stream announces nothing and never will: polling can stop.
    bool sourceNone = false;
    std::optional<QString> title;

    // Anything that is not a JSON object reads as a reply with nothing in it.
    static NowPlayingReply parse(const QByteArray &body);
};

} // namespace wavelorn
