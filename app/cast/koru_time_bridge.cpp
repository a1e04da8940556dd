/*
 * Puts koru's timers on the app's scheduler: attach() installs the bridge, start() and cancel()
 * translate between its own ids and the scheduler's, and detach() cancels what is pending and
 * restores the earlier timers.
 */
#include "cast/koru_time_bridge.h"

namespace wavelorn {

KoruTimeBridge &KoruTimeBridge::instance()
{
    static KoruTimeBridge *bridge = new KoruTimeBridge;
    return *bridge;
}

void KoruTimeBridge::attach(Scheduler &scheduler)
{
    // Restores koru's earlier timers first, so that m_previous does not end up pointing at this
    // bridge.
    if (m_scheduler)
        detach(*m_scheduler);
    m_scheduler = &scheduler;
    m_previous = koru::setTimers(this);
}

void KoruTimeBridge::detach(Scheduler &scheduler)
{
    // A late detach for a scheduler that was already replaced must not end the newer attachment.
    if (m_scheduler != &scheduler)
        return;
    m_scheduler->cancelOwner(&m_owner);
    m_timers.clear();
    m_scheduler = nullptr;
    // Only when nobody has put other timers in place since.
    if (&koru::timers() == this)
        koru::setTimers(m_previous);
    m_previous = nullptr;
}

qint64 KoruTimeBridge::nowMs() const
{
    return m_scheduler ? m_scheduler->clock().nowMs() : 0;
}

koru::TimerId KoruTimeBridge::start(koru::Milliseconds delay, std::function<void()> fn)
{
    const koru::TimerId id = m_nextId++;
    if (!m_scheduler)
        return id; // detached: nothing runs on a scheduler that is gone
    m_timers[id] = m_scheduler->singleShot(std::max(delay, koru::Milliseconds(0)), &m_owner,
                                           [this, id, fn = std::move(fn)]() {
                                               // Erased before fn runs, so fn never meets its own
                                               // spent id.
                                               m_timers.erase(id);
                                               fn();
                                           });
    return id;
}

void KoruTimeBridge::cancel(koru::TimerId id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (m_scheduler)
        m_scheduler->cancel(it->second);
    m_timers.erase(it);
}

} // namespace wavelorn
