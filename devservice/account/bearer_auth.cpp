/*
 * Takes the token from the header or the query, has the token service validate it, and turns a
 * refusal into a 401 with a challenge.
 */
#include "account/bearer_auth.h"

#include "http/api_error.h"

namespace wavelorn::devservice {

Principal requireUser(const httplib::Request &req, TokenService &tokens)
{
    std::string token;
    const std::string header = req.get_header_value("Authorization");
    // A bare "Bearer " has exactly 7 characters and falls through to the query parameter.
    if (header.size() > 7 && (header.rfind("Bearer ", 0) == 0 || header.rfind("bearer ", 0) == 0))
        token = header.substr(7);
    else if (req.has_param("session"))
        token = req.get_param_value("session");
    const auto outcome = tokens.validateAccess(token.size() <= 512 ? token : std::string("-"));
    if (const auto *principal = std::get_if<Principal>(&outcome))
        return *principal;
    const std::string why = std::get<std::string>(outcome);
    // The error fields appear only when a token was presented; without one the challenge names
    // just the realm.
    const std::string challenge = token.empty()
        ? std::string("Bearer realm=\"wavelorn\"")
        : "Bearer realm=\"wavelorn\", error=\"invalid_token\", error_description=\"" + why + "\"";
    throw ApiError(401, why).withHeader("WWW-Authenticate", challenge);
}

} // namespace wavelorn::devservice
