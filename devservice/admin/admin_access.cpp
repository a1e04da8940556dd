/*
 * Grants administrator access by resolving the request's sign-in first and then looking its
 * username up in a set copied at construction, so later changes to the caller's list have no
 * effect.
 */
#include "admin/admin_access.h"

#include "account/bearer_auth.h"
#include "http/api_error.h"

namespace wavelorn::devservice {

AdminAccess::AdminAccess(TokenService &tokens, const std::vector<std::string> &admins)
    : m_tokens(tokens), m_admins(admins.begin(), admins.end())
{
}

Principal AdminAccess::require(const httplib::Request &req) const
{
    Principal user = requireUser(req, m_tokens);
    if (!m_admins.count(user.username))
        throw ApiError(403, "this account does not hold the administrator role");
    return user;
}

} // namespace wavelorn::devservice
