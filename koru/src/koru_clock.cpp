/*
 * Supplies the current time and one-shot timers through a replaceable clock. SystemClock uses Qt
 * timers, while VirtualClock holds callbacks in a map until advance() reaches them. clock()
 * returns the installed clock or a static system one. A Deadline stays with the clock it was
 * created on, even after another is installed, so that clock must outlive it.
 */
#include "koru_clock.h"

#ifndef Q_MOC_RUN
#include <coroutine>
#endif

#include <QTimer>

namespace koru {

namespace {

Clock *g_installed = nullptr;

Clock &systemClock()
{
    static SystemClock clock;
    return clock;
}

struct SleepAwaiter
{
    Clock &clock;
    Duration delay;
    // Even a zero delay suspends and resumes through the clock's callback.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        clock.callAfter(delay, [handle]() { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> Clock::sleep(Duration delay)
{
    co_await SleepAwaiter{*this, delay};
}

SystemClock::SystemClock()
{
    m_elapsed.start();
}

SystemClock::~SystemClock()
{
    // These timers have no parent object, so the ones still pending are deleted here and their
    // callbacks do not run.
    for (auto &[id, timer] : m_timers)
        delete timer;
}

qint64 SystemClock::nowMs() const
{
    return m_elapsed.elapsed();
}

TimerId SystemClock::callAfter(Duration delay, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)]() {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        it->second->deleteLater(); // never deleted inside its own timeout
        m_timers.erase(it);
        // The local copy keeps the callback alive even if it leads to the timer, and this lambda
        // with it, being destroyed. The entry is already erased, so cancelling this id from inside
        // does nothing.
        auto callback = fn;
        callback();
    });
    m_timers.emplace(id, timer);
    timer->start(std::max<Duration>(delay, Duration::zero()));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

TimerId VirtualClock::callAfter(Duration delay, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    m_pending.emplace(id, Pending{m_nowMs + std::max<qint64>(delay.count(), 0), std::move(fn)});
    return id;
}

int VirtualClock::advance(Duration by)
{
    const qint64 target = m_nowMs + std::max<qint64>(by.count(), 0);
    int fired = 0;
    // Searches afresh after each callback, since it may add or cancel timers. In advance(100), a
    // callback due at 30 that sets another 50 ahead makes that one run at 80, and the result is 2.
    for (;;) {
        auto next = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            // ids grow with every call, so the first of equal due times is the earliest set
            if (it->second.dueMs <= target && (next == m_pending.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        }
        if (next == m_pending.end())
            break;
        m_nowMs = std::max(m_nowMs, next->second.dueMs);
        // Taken out and erased before the call, so the callback can change m_pending freely.
        auto fn = std::move(next->second.fn);
        m_pending.erase(next);
        fn();
        ++fired;
    }
    m_nowMs = target;
    return fired;
}

Clock &clock()
{
    return g_installed ? *g_installed : systemClock();
}

void setClock(Clock *clock)
{
    g_installed = clock;
}

ScopedClock::ScopedClock(Clock &clock) : m_previous(g_installed)
{
    g_installed = &clock;
}

ScopedClock::~ScopedClock()
{
    // Nested scopes must end in reverse order, because each puts back the pointer it found.
    g_installed = m_previous;
}

Deadline::Deadline(Duration delay, std::function<void()> fn) : m_clock(&clock())
{
    m_id = m_clock->callAfter(delay, std::move(fn));
}

void Deadline::cancel()
{
    // Ids start at 1, so 0 means no timer. Cancelling after the timer has fired finds no entry and
    // changes nothing.
    if (m_clock && m_id)
        m_clock->cancel(m_id);
    m_clock = nullptr;
    m_id = 0;
}

} // namespace koru
