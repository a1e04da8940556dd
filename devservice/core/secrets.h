#pragma once

#include <string>

namespace wavelorn::devservice {

// Random text from the system's CSPRNG: the given number of bytes, base64url without padding.
std::string randomToken(int bytes);
std::string base64Url(const std::string &bytes);
// Lower-case hex of SHA-256; tokens and codes are kept only in this form.
std::string sha256Hex(const std::string &text);
std::string sha256Raw(const std::string &text);
std::string hmacSha256(const std::string &key, const std::string &message);
bool constantTimeEquals(const std::string &a, const std::string &b);
std::string randomUuid();

} // namespace wavelorn::devservice
