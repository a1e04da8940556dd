#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace koru {

using Duration = std::chrono::milliseconds;
using TimerId = quint64;

// The library's one source of time: "now" for caches and one-shot timers for time limits.
// Everything in koru reads it through clock(), so a program (or a test) can install its own,
// e.g. a VirtualClock that only moves when told to.
class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds; only differences mean anything.
    virtual qint64 nowMs() const = 0;
    // Calls fn once after the delay, on the event loop, unless cancelled first.
    virtual TimerId callAfter(Duration delay, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;

    // Resumes after the delay (never cancelled; the waiter checks whether it still matters).
    QCoro::Task<> sleep(Duration delay);
};

// Real time on Qt's event loop.
class SystemClock final : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;
    qint64 nowMs() const override;
    TimerId callAfter(Duration delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    QElapsedTimer m_elapsed;
    std::map<TimerId, QTimer *> m_timers;
    TimerId m_nextId = 1;
};

// Time that moves only when advance() is called. Due callbacks run in order of their due time
// (ties in the order they were set), each with the clock at its due time.
class VirtualClock final : public Clock
{
public:
    qint64 nowMs() const override { return m_nowMs; }
    TimerId callAfter(Duration delay, std::function<void()> fn) override;
    void cancel(TimerId id) override { m_pending.erase(id); }

    // Returns the number of callbacks run, including those set while advancing.
    int advance(Duration by);
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending
    {
        qint64 dueMs;
        std::function<void()> fn;
    };
    qint64 m_nowMs = 0;
    std::map<TimerId, Pending> m_pending;
    TimerId m_nextId = 1;
};

// The clock koru uses; a SystemClock until another is installed.
Clock &clock();
// Installs a clock (not owned; nullptr restores the system clock).
void setClock(Clock *clock);

// Installs a clock for the lifetime of this object, then restores the previous one.
class ScopedClock
{
public:
    explicit ScopedClock(Clock &clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    Clock *m_previous;
};

// A timer that is cancelled when this handle goes away or is re-armed.
class Deadline
{
public:
    Deadline() = default;
    Deadline(Duration delay, std::function<void()> fn);
    ~Deadline() { cancel(); }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;
    void cancel();

private:
    Clock *m_clock = nullptr;
    TimerId m_id = 0;
};

} // namespace koru
