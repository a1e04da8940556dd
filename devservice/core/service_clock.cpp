/*
 * Adds the atomic offset to the system time in whole seconds, so advancing by 60 puts the result
 * one minute ahead.
 */
#include "core/service_clock.h"

#include <chrono>

namespace wavelorn::devservice {

std::int64_t ServiceClock::nowSeconds() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + m_offset.load();
}

} // namespace wavelorn::devservice
