/*
 * Lets threads sleep until a time limit passes or a shared flag is set; the flag is not cleared
 * again.
 */
#include "core/shutdown_signal.h"

namespace wavelorn::devservice {

void ShutdownSignal::trigger()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_cond.notify_all();
}

bool ShutdownSignal::isSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool ShutdownSignal::waitFor(std::chrono::milliseconds delay) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate handles spurious wakeups and also returns true at once when trigger() came
    // before the wait.
    return m_cond.wait_for(lock, delay, [this] { return m_set; });
}

} // namespace wavelorn::devservice
