/*
 * Derives a fixed numeric id from a username: the first 8 digest bytes, read big-endian, are
 * reduced into 100000000000000000 to 999999999999999999.
 */
#include "identity/identity_settings.h"

#include "core/secrets.h"

namespace wavelorn::devservice {

std::string subjectFor(const std::string &username)
{
    const std::string digest = sha256Raw("wavelorn-devservice-user:" + username);
    std::uint64_t n = 0;
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | static_cast<unsigned char>(digest[std::size_t(i)]);
    return std::to_string(100000000000000000ULL + n % 900000000000000000ULL);
}

} // namespace wavelorn::devservice
