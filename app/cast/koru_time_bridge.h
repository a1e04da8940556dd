#pragma once

#include "core/scheduler.h"
#include "timers.h"

#include <QObject>

#include <unordered_map>

namespace wavelorn {

// koru's time limits, retries and cache expiry on the app's scheduler, so that speaker work
// runs in virtual time in tests like everything else. One object for the whole process that
// is never destroyed: a koru request still under way when the app's scheduler goes away keeps
// a reference to its timers and cancels its time limit when it ends.
class KoruTimeBridge final : public koru::Timers
{
public:
    static KoruTimeBridge &instance();

    // koru's time runs on this scheduler until detach(); koru's own timers before and after.
    void attach(Scheduler &scheduler);
    // Cancels the timers started on it; later cancels of them do nothing.
    void detach(Scheduler &scheduler);
    bool isAttached() const { return m_scheduler != nullptr; }

    qint64 nowMs() const override;
    koru::TimerId start(koru::Milliseconds delay, std::function<void()> fn) override;
    void cancel(koru::TimerId id) override;

private:
    KoruTimeBridge() = default;

    Scheduler *m_scheduler = nullptr;
    QObject m_owner;
    koru::Timers *m_previous = nullptr;
    // koru's ids to the scheduler's, so that an id of a detached scheduler never reaches the
    // next one.
    std::unordered_map<koru::TimerId, TimerId> m_timers;
    koru::TimerId m_nextId = 1;
};

// Attaches koru to the scheduler for as long as it lives.
class KoruTimeAttachment
{
public:
    explicit KoruTimeAttachment(Scheduler &scheduler) : m_scheduler(scheduler)
    {
        KoruTimeBridge::instance().attach(scheduler);
    }
    ~KoruTimeAttachment() { KoruTimeBridge::instance().detach(m_scheduler); }
    KoruTimeAttachment(const KoruTimeAttachment &) = delete;
    KoruTimeAttachment &operator=(const KoruTimeAttachment &) = delete;

private:
    Scheduler &m_scheduler;
};

} // namespace wavelorn
