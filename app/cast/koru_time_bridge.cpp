#include "cast/koru_time_bridge.h"

namespace wavelorn {

KoruTimeBridge::KoruTimeBridge(Scheduler &scheduler) : m_scheduler(scheduler)
{
    m_previous = koru::setTimers(this);
}

KoruTimeBridge::~KoruTimeBridge()
{
    m_scheduler.cancelOwner(&m_owner);
    // Only when nobody has put other timers in place since.
    if (&koru::timers() == this)
        koru::setTimers(m_previous);
}

qint64 KoruTimeBridge::nowMs() const
{
    return m_scheduler.clock().nowMs();
}

koru::TimerId KoruTimeBridge::start(koru::Milliseconds delay, std::function<void()> fn)
{
    return m_scheduler.singleShot(std::max(delay, koru::Milliseconds(0)), &m_owner, std::move(fn));
}

void KoruTimeBridge::cancel(koru::TimerId id)
{
    m_scheduler.cancel(id);
}

} // namespace wavelorn
