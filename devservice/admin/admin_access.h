#pragma once

#include "identity/token_service.h"

#include <httplib.h>

#include <set>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// The administrator role: the development users named with --admin hold it.
class AdminAccess
{
public:
    AdminAccess(TokenService &tokens, const std::vector<std::string> &admins);

    // The administrator a request acts for. ApiError(401) without a valid token, 403 for a
    // signed-in user without the role.
    Principal require(const httplib::Request &req) const;

private:
    TokenService &m_tokens;
    std::set<std::string> m_admins;
};

} // namespace wavelorn::devservice
