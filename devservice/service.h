#pragma once

#include "options.h"

namespace wavelorn::devservice {

// Builds every part of the service from the options, runs until SIGINT, SIGTERM or SIGHUP, and
// stops everything it started. Returns the process exit code.
int runService(const Options &options);

} // namespace wavelorn::devservice
