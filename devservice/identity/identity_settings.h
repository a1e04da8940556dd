#pragma once

#include <cstdint>
#include <string>

namespace wavelorn::devservice {

struct IdentitySettings
{
    std::string issuer;   // this service's origin
    std::string clientId = "271828182845904523";
    std::string username = "dev";
    std::string displayName = "Dev Listener";
    std::string email = "dev@wavelorn.test";
    bool autoApprove = false;
    std::int64_t accessTokenTtl = 900;
    std::int64_t refreshTokenTtl = 30 * 24 * 3600;
    std::int64_t codeTtl = 120;
};

// The stable subject of a development user: 18 digits, like the ids of real providers.
std::string subjectFor(const std::string &username);

} // namespace wavelorn::devservice
