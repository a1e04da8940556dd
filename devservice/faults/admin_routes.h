#pragma once

#include <string>

namespace wavelorn::devservice {

class FaultInjector;
class Router;
class ServiceClock;

// Test controls under /_dev/, for callers that show this run's admin token in "X-Admin-Token":
// faults (GET lists, POST adds, DELETE clears) and the token clock (POST {"advanceSeconds": n}).
void addAdminRoutes(Router &router, FaultInjector &faults, ServiceClock &clock, const std::string &adminToken);

} // namespace wavelorn::devservice
