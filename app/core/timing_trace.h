#pragma once

#include <optional>

namespace wavelorn {

// Milestones for the benchmarks in bench/: with WAVELORN_TIMING set in the environment, each
// goes to stderr as "wavelorn-timing <event> <ms>", ms on the monotonic clock (the one Python's
// time.monotonic() reads), so a harness can set them against the moment it started the process.
// Without the variable nothing is written and the check costs one load.
bool timingTraceEnabled();
void traceTiming(const char *event);
// Whether the event was traced in this run; when it was last (monotonic ms).
bool timingTraced(const char *event);
std::optional<double> timingTracedAtMs(const char *event);
// The monotonic clock in milliseconds, as traceTiming writes it.
double timingNowMs();

} // namespace wavelorn
