#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wavelorn::devservice {

// Set once when the service stops; every wait of a handler, feeder or supervisor ends early then.
class ShutdownSignal
{
public:
    void trigger();
    bool isSet() const;
    // Waits up to the given time; true when shutting down.
    bool waitFor(std::chrono::milliseconds delay) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    bool m_set = false;
};

} // namespace wavelorn::devservice
