#pragma once

#include "core/scheduler.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

namespace wavelorn {

// Refreshes the access token a minute before it expires: planned again whenever the stored
// expiry changes, never sooner than 5 s from now (an expiry already passed included).
class ProactiveRefresh
{
public:
    using Refresh = std::function<QCoro::Task<bool>()>;

    ProactiveRefresh(Scheduler &scheduler, Refresh refresh);

    void schedule(const std::optional<QDateTime> &expiry);
    void cancel() { m_timer.cancel(); }
    bool isPending() const { return m_timer.isActive(); }
    // When the pending refresh fires, in ms since the epoch.
    std::optional<qint64> dueAtMs() const { return isPending() ? m_dueAtMs : std::nullopt; }

    static constexpr Duration lead = 60s;
    static constexpr Duration minimumDelay = 5s;

private:
    Scheduler &m_scheduler;
    Refresh m_refresh;
    Timer m_timer;
    std::optional<qint64> m_dueAtMs;
};

} // namespace wavelorn
