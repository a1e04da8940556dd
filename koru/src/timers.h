#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace koru {

using Milliseconds = std::chrono::milliseconds;
using TimerId = quint64;

// Time as koru sees it: a monotonic "now" and one-shot timers. Every time limit, cache expiry and
// retry delay of the library goes through the process-wide instance (timers()), so an
// application or a test can put its own in place (ManualTimers moves only when told to).
class Timers
{
public:
    virtual ~Timers() = default;

    // Milliseconds on a monotonic clock; only differences mean something.
    virtual qint64 nowMs() const = 0;
    // Runs fn once after the delay, on the thread's event loop, unless cancelled first.
    virtual TimerId start(Milliseconds delay, std::function<void()> fn) = 0;
    // Cancelling an unknown or fired timer does nothing.
    virtual void cancel(TimerId id) = 0;

    // Resumes after the delay.
    QCoro::Task<> sleep(Milliseconds delay);
};

// QTimer on the event loop, QElapsedTimer for now.
class QtTimers final : public Timers
{
public:
    QtTimers();
    ~QtTimers() override;
    qint64 nowMs() const override;
    TimerId start(Milliseconds delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Time that moves only through advance(): due timers fire in order of due time (ties in the
// order they were started), with now set to their due time.
class ManualTimers final : public Timers
{
public:
    qint64 nowMs() const override { return m_nowMs; }
    TimerId start(Milliseconds delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Returns the number of timers fired, including those started while advancing.
    int advance(Milliseconds by);
    int pendingCount() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        qint64 dueMs;
        std::function<void()> fn;
    };
    qint64 m_nowMs = 0;
    TimerId m_nextId = 1;
    std::map<TimerId, Entry> m_entries; // ids grow, so map order is start order
};

// The instance koru uses; a QtTimers unless one was set.
Timers &timers();
// Puts another instance in place (nullptr restores the default) and returns the previous one.
// The caller keeps ownership and must restore before the instance dies.
Timers *setTimers(Timers *timers);

} // namespace koru
