#pragma once

#include <string>

namespace wavelorn::devservice {

// One whole line on stderr per call: requests are served on many threads at once.
void logLine(const std::string &line);

} // namespace wavelorn::devservice
