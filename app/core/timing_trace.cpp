/*
 * Prints milestones to stderr and remembers the latest time of each in a mutex-guarded map, which
 * the query functions read back. With tracing off the map stays empty, so they report nothing.
 */
#include "core/timing_trace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <map>
#include <string>

namespace wavelorn {

bool timingTraceEnabled()
{
    // Read once, on the first call; changing the variable later has no effect.
    static const bool enabled = qEnvironmentVariableIsSet("WAVELORN_TIMING");
    return enabled;
}

double timingNowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 2 s and 500000000 ns give 2500.0.
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

namespace {

std::mutex timingTraceMutex;
std::map<std::string, double> &tracedTimingEvents()
{
    static std::map<std::string, double> events;
    return events;
}

} // namespace

bool timingTraced(const char *event)
{
    return timingTracedAtMs(event).has_value();
}

std::optional<double> timingTracedAtMs(const char *event)
{
    const std::lock_guard lock(timingTraceMutex);
    const auto found = tracedTimingEvents().find(event);
    return found == tracedTimingEvents().end() ? std::nullopt : std::optional<double>(found->second);
}

void traceTiming(const char *event)
{
    if (!timingTraceEnabled())
        return;
    // Taken before the lock, so waiting for another thread does not shift the time.
    const double now = timingNowMs();
    {
        // Streaming threads trace too.
        const std::lock_guard lock(timingTraceMutex);
        tracedTimingEvents()[event] = now;
    }
    std::fprintf(stderr, "wavelorn-timing %s %.3f\n", event, now);
    std::fflush(stderr);
}

} // namespace wavelorn
