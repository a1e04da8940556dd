/*
 * Keeps one timer that starts a token refresh ahead of the expiry last given to it; a failed
 * refresh is logged, and another follows only when schedule() is called again.
 */
#include "shell/proactive_refresh.h"

#include "core/errors.h"
#include "core/logging.h"

namespace wavelorn {

namespace {

// Takes the callback by value, so the coroutine holds its own copy while it waits.
QCoro::Task<> runRefresh(ProactiveRefresh::Refresh refresh)
{
    try {
        co_await refresh();
    } catch (...) {
        qCWarning(lcShell).noquote() << QStringLiteral("Proactive token refresh failed: %1")
                                            .arg(errorText(std::current_exception()));
    }
}

} // namespace

ProactiveRefresh::ProactiveRefresh(Scheduler &scheduler, Refresh refresh)
    : m_scheduler(scheduler), m_refresh(std::move(refresh))
{
}

void ProactiveRefresh::schedule(const std::optional<QDateTime> &expiry)
{
    m_timer.cancel();
    m_dueAtMs.reset();
    if (!expiry)
        return;
    const qint64 now = m_scheduler.clock().nowMs();
    // An expiry 10 minutes away waits 540 s; one 30 s away gives -30 s, which is raised to 5 s.
    const qint64 delay = std::max<qint64>(expiry->toMSecsSinceEpoch() - now - lead.count(), minimumDelay.count());
    m_dueAtMs = now + delay;
    m_timer = Timer::singleShot(m_scheduler, Duration(delay), nullptr, [refresh = m_refresh]() { runRefresh(refresh); });
}

} // namespace wavelorn
