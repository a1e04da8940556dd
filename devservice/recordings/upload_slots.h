#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace wavelorn::devservice {

// Counts the uploads each owner has running, so that one listener cannot hold every thread.
class UploadSlots
{
public:
    static constexpr int kDefaultPerOwner = 3;

    explicit UploadSlots(int perOwner = kDefaultPerOwner) : m_perOwner(perOwner) {}
    int perOwner() const { return m_perOwner; }

    // Held for the span of one upload; frees its slot when dropped.
    class Slot
    {
    public:
        Slot(UploadSlots &pool, std::string owner) : m_slots(pool), m_owner(std::move(owner)) {}
        ~Slot() { m_slots.release(m_owner); }
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;

    private:
        UploadSlots &m_slots;
        std::string m_owner;
    };

    // Null when the owner has perOwner() uploads running already.
    std::unique_ptr<Slot> take(const std::string &owner);

private:
    void release(const std::string &owner);

    const int m_perOwner;
    std::mutex m_mutex;
    std::map<std::string, int> m_running;
};

} // namespace wavelorn::devservice
