#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <coroutine>
#include <coroutine>
#endif
#include "timers.h"

#include <functional>
#include <utility>

namespace koru {

// One coroutine waits (co_await) until something calls wake(): a socket signal, a timer. Waking
// first makes the wait return at once; later wakes do nothing. The waiter resumes inside wake(),
// so whoever calls it must not touch what the waiter may free (sockets go with deleteLater).
class Wakeup
{
public:
    Wakeup() = default;
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    void wake()
    {
        if (m_woken)
            return;
        m_woken = true;
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }
    bool isWoken() const { return m_woken; }

    auto operator co_await()
    {
        struct Awaiter
        {
            Wakeup &wakeup;
            bool await_ready() const noexcept { return wakeup.m_woken; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { wakeup.m_waiter = handle; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_woken = false;
    std::coroutine_handle<> m_waiter;
};

// A timer of timers() that is cancelled when this goes out of scope (or by cancel()).
class Deadline
{
public:
    Deadline(Milliseconds delay, std::function<void()> fn) : m_timers(&timers())
    {
        m_id = m_timers->start(delay, std::move(fn));
    }
    ~Deadline() { cancel(); }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;
    void cancel()
    {
        if (m_timers)
            m_timers->cancel(m_id);
        m_timers = nullptr;
    }

private:
    Timers *m_timers;
    TimerId m_id = 0;
};

} // namespace koru
