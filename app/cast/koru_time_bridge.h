#pragma once

#include "core/scheduler.h"
#include "timers.h"

#include <QObject>

namespace wavelorn {

// koru's time limits, retries and cache expiry on the app's scheduler, so that speaker work
// runs in virtual time in tests like everything else. Installs itself as koru's timers while
// it lives and puts the previous ones back when it goes.
class KoruTimeBridge final : public koru::Timers
{
public:
    explicit KoruTimeBridge(Scheduler &scheduler);
    ~KoruTimeBridge() override;
    KoruTimeBridge(const KoruTimeBridge &) = delete;
    KoruTimeBridge &operator=(const KoruTimeBridge &) = delete;

    qint64 nowMs() const override;
    koru::TimerId start(koru::Milliseconds delay, std::function<void()> fn) override;
    void cancel(koru::TimerId id) override;

private:
    Scheduler &m_scheduler;
    QObject m_owner;
    koru::Timers *m_previous = nullptr;
};

} // namespace wavelorn
