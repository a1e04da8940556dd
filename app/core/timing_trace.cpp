#include "core/timing_trace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace wavelorn {

bool timingTraceEnabled()
{
    static const bool enabled = qEnvironmentVariableIsSet("WAVELORN_TIMING");
    return enabled;
}

double timingNowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

namespace {

std::mutex timingTraceMutex;
std::set<std::string> &tracedTimingEvents()
{
    static std::set<std::string> events;
    return events;
}

} // namespace

bool timingTraced(const char *event)
{
    const std::lock_guard lock(timingTraceMutex);
    return tracedTimingEvents().count(event) > 0;
}

void traceTiming(const char *event)
{
    if (!timingTraceEnabled())
        return;
    {
        // Streaming threads trace too.
        const std::lock_guard lock(timingTraceMutex);
        tracedTimingEvents().insert(event);
    }
    std::fprintf(stderr, "wavelorn-timing %s %.3f\n", event, timingNowMs());
    std::fflush(stderr);
}

} // namespace wavelorn
