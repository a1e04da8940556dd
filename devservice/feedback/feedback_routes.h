#pragma once

#include <string>

namespace wavelorn::devservice {

class FeedbackStore;
class Router;
class TokenService;

// POST /api/feedback (201 with the stored id; signed in or not, but a token that is sent must be
// valid) and the test control GET /_dev/feedback, newest first.
void addFeedbackRoutes(Router &router, FeedbackStore &feedback, TokenService &tokens, const std::string &adminToken);

} // namespace wavelorn::devservice
