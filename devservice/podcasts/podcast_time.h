#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace wavelorn::devservice {

// Times on the wire are ISO 8601 in UTC with a "Z"; feeds carry RFC 2822 dates.
std::string podcastIsoSeconds(std::int64_t secondsSinceEpoch);
std::string podcastIsoMillis(std::int64_t millisSinceEpoch);
// ISO 8601 with or without milliseconds; a time without an offset is taken as UTC.
std::optional<std::int64_t> parsePodcastIsoMillis(const QString &text);
// An RSS pubDate (RFC 2822), or ISO 8601 as some feeds write it.
std::optional<std::int64_t> parseFeedDateSeconds(const QString &text);
std::string rfc2822Date(std::int64_t secondsSinceEpoch);

} // namespace wavelorn::devservice
