#pragma once

#include "identity/token_service.h"

#include <httplib.h>

namespace wavelorn::devservice {

// The user a request acts for: its bearer token, or its "session" query parameter (clients
// without a bearer token send the access token there). Throws ApiError(401) with a
// WWW-Authenticate challenge when the token is missing, unknown, expired or revoked.
Principal requireUser(const httplib::Request &req, TokenService &tokens);

} // namespace wavelorn::devservice
