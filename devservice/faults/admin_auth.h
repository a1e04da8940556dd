#pragma once

#include <httplib.h>

#include <string>

namespace wavelorn::devservice {

// Test controls answer only to this run's admin token in "X-Admin-Token": 401 without it, 403
// with another one.
void requireAdmin(const httplib::Request &req, const std::string &adminToken);

} // namespace wavelorn::devservice
