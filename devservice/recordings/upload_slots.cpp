/*
 * Keeps a count of running uploads per owner under one mutex; take() raises it and the returned
 * Slot lowers it when destroyed.
 */
#include "recordings/upload_slots.h"

namespace wavelorn::devservice {

std::unique_ptr<UploadSlots::Slot> UploadSlots::take(const std::string &owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int &running = m_running[owner];
    if (running >= m_perOwner)
        return nullptr;
    ++running;
    return std::make_unique<Slot>(*this, owner);
}

void UploadSlots::release(const std::string &owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Erasing at zero keeps idle owners out of the map.
    if (const auto it = m_running.find(owner); it != m_running.end() && --it->second <= 0)
        m_running.erase(it);
}

} // namespace wavelorn::devservice
