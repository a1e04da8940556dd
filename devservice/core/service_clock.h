#pragma once

#include <atomic>
#include <cstdint>

namespace wavelorn::devservice {

// Wall-clock seconds with an offset that tests move forward through the admin endpoint, so token
// expiry is exercised without waiting.
class ServiceClock
{
public:
    std::int64_t nowSeconds() const;
    void advance(std::int64_t seconds) { m_offset += seconds; }
    std::int64_t offset() const { return m_offset; }

private:
    std::atomic<std::int64_t> m_offset{0};
};

} // namespace wavelorn::devservice
