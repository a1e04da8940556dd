#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wavelorn::devservice {

// A native app's loopback redirect: http, host 127.0.0.1, localhost or [::1], an explicit port,
// no user info and no fragment.
bool isLoopbackRedirect(const std::string &uri);

// The redirect URI with the given parameters added to its query.
std::string withQuery(const std::string &uri, const std::vector<std::pair<std::string, std::string>> &params);

} // namespace wavelorn::devservice
