/*
 * Puts the local time in front of a line and writes it to stderr. The text is complete before the
 * mutex is taken, so threads wait for each other only during the write and flush.
 */
#include "core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace wavelorn::devservice {

void logLine(const std::string &line)
{
    static std::mutex mutex;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Keeps the part below one second: 12345 ms since the epoch gives 345.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min, local.tm_sec, int(millis));
    const std::string whole = std::string(stamp) + line + '\n';
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

} // namespace wavelorn::devservice
