#pragma once

#include <optional>
#include <string>

namespace wavelorn::devservice {

struct FetchedPage
{
    int status = 0;
    std::string url; // after redirects
    std::string contentType;
    std::string icyName;
    int icyBitrate = 0;
    std::string body; // empty for audio: only its headers are read
};

// GET with short time limits, up to 5 redirects and at most 256 KiB of body. nullopt with a reason
// when the host cannot be reached or the address is not http(s).
std::optional<FetchedPage> fetchPage(const std::string &url, std::string &error);

bool isAudioType(const std::string &contentType);

} // namespace wavelorn::devservice
