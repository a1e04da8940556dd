#pragma once

#include <cstdint>
#include <string>

namespace wavelorn::devservice {

class ServiceClock;

// Addresses of a recording's audio that a player may fetch without a sign-in for a while:
// "expires" (Unix seconds) and "sig", the HMAC-SHA256 of the id and expiry under the service's
// key, in hex.
class AudioUrlSigner
{
public:
    static constexpr std::int64_t kValidSeconds = 3600;

    AudioUrlSigner(std::string key, const ServiceClock &clock) : m_key(std::move(key)), m_clock(clock) {}

    // "expires=...&sig=..." for the id, valid kValidSeconds from now.
    std::string signedQuery(const std::string &id) const;

    enum class Check { Valid, Expired, Invalid };
    Check check(const std::string &id, const std::string &expires, const std::string &signature) const;

private:
    std::string signature(const std::string &id, std::int64_t expires) const;

    std::string m_key;
    const ServiceClock &m_clock;
};

} // namespace wavelorn::devservice
