/*
 * Supplies the library's clock and one-shot timers, in one form driven by the Qt event loop and
 * one moved by hand. Callers reach the current instance through timers(), which prefers one set by
 * setTimers(). Both forms forget a timer before running its callback, so a callback can start or
 * cancel timers, its own id included. sleep() is built on start() and so works with either form.
 */
#include "timers.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <unordered_map>

namespace koru {

QCoro::Task<> Timers::sleep(Milliseconds delay)
{
    // Resumed from the timer callback; the frame lives until then.
    struct Awaiter
    {
        Timers *timers;
        Milliseconds delay;
        // Suspends even for a zero delay, so the coroutine is resumed from a timer callback and
        // not inline.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { timers->start(delay, [handle]() { handle.resume(); }); }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{this, delay};
}

struct QtTimers::Impl
{
    QElapsedTimer elapsed;
    QObject context; // timers die with it
    // Holds only timers that have neither fired nor been cancelled; the context object owns them.
    std::unordered_map<TimerId, QTimer *> active;
    TimerId nextId = 1;
};

QtTimers::QtTimers() : m_impl(std::make_unique<Impl>())
{
    m_impl->elapsed.start();
}

QtTimers::~QtTimers() = default;

qint64 QtTimers::nowMs() const
{
    return m_impl->elapsed.elapsed();
}

TimerId QtTimers::start(Milliseconds delay, std::function<void()> fn)
{
    const TimerId id = m_impl->nextId++;
    auto *timer = new QTimer(&m_impl->context);
    timer->setSingleShot(true);
    // Qt's default coarse timers may be off by about 5%.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &m_impl->context, [this, id, timer, fn = std::move(fn)]() {
        m_impl->active.erase(id);
        // The timer is still emitting its signal, and the closure being run belongs to that
        // connection, so deleting it directly would destroy fn before its call.
        timer->deleteLater();
        fn();
    });
    m_impl->active.emplace(id, timer);
    timer->start(delay);
    return id;
}

void QtTimers::cancel(TimerId id)
{
    auto it = m_impl->active.find(id);
    if (it == m_impl->active.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_impl->active.erase(it);
}

TimerId ManualTimers::start(Milliseconds delay, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    // A negative delay counts as 0. Such a timer does not fire here but at the next advance(),
    // even advance by 0.
    m_entries.emplace(id, Entry{m_nowMs + std::max<qint64>(0, delay.count()), std::move(fn)});
    return id;
}

void ManualTimers::cancel(TimerId id)
{
    m_entries.erase(id);
}

int ManualTimers::advance(Milliseconds by)
{
    const qint64 target = m_nowMs + std::max<qint64>(0, by.count());
    int fired = 0;
    // Searches afresh each round because a callback may change the entries. From 0, if a timer due
    // at 10 starts another with delay 5, advance(20) fires both at 10 and 15, returns 2 and leaves
    // now at 20.
    while (true) {
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.dueMs <= target && (next == m_entries.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        if (next == m_entries.end())
            break;
        m_nowMs = std::max(m_nowMs, next->second.dueMs);
        // The callback is moved out before the erase, which would otherwise destroy it.
        auto fn = std::move(next->second.fn);
        m_entries.erase(next);
        ++fired;
        fn();
    }
    m_nowMs = target;
    return fired;
}

namespace {
Timers *g_override = nullptr;
}

Timers &timers()
{
    // Checked at each call, so the instance can change between calls. An id means something only
    // to the instance that issued it, so cancel on the one that started the timer.
    if (g_override)
        return *g_override;
    // Never destroyed: a timer may still be cancelled while static objects go away at exit.
    static QtTimers *defaultTimers = new QtTimers;
    return *defaultTimers;
}

Timers *setTimers(Timers *timers)
{
    return std::exchange(g_override, timers);
}

} // namespace koru
