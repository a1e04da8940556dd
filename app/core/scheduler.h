#pragma once

#include "core/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

namespace wavelorn {

using TimerId = quint64;

// One-shot and periodic timers. A timer with an owner is cancelled when the owner is destroyed
// or by cancelOwner(); the callback never runs after its owner is gone.
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    virtual const Clock &clock() const = 0;
    virtual TimerId schedule(Duration delay, Duration interval, QObject *owner, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
    virtual void cancelOwner(QObject *owner) = 0;
    virtual bool isActive(TimerId id) const = 0;

    TimerId singleShot(Duration delay, QObject *owner, std::function<void()> fn)
    {
        return schedule(delay, Duration::zero(), owner, std::move(fn));
    }
    TimerId periodic(Duration interval, QObject *owner, std::function<void()> fn)
    {
        return schedule(interval, interval, owner, std::move(fn));
    }

    // Resumes after the delay; never cancelled, so waiters always continue (and then check
    // whether they still matter).
    QCoro::Task<> sleep(Duration delay);
};

// A timer that cancels itself when it goes out of scope or is replaced.
class Timer
{
public:
    Timer() = default;
    Timer(Scheduler *scheduler, TimerId id) : m_scheduler(scheduler), m_id(id) {}
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;
    Timer(Timer &&other) noexcept { swap(other); }
    Timer &operator=(Timer &&other) noexcept
    {
        if (this != &other) {
            cancel();
            swap(other);
        }
        return *this;
    }
    ~Timer() { cancel(); }

    static Timer singleShot(Scheduler &s, Duration delay, QObject *owner, std::function<void()> fn)
    {
        return Timer(&s, s.singleShot(delay, owner, std::move(fn)));
    }
    static Timer periodic(Scheduler &s, Duration interval, QObject *owner, std::function<void()> fn)
    {
        return Timer(&s, s.periodic(interval, owner, std::move(fn)));
    }

    void cancel()
    {
        if (m_scheduler && m_id)
            m_scheduler->cancel(m_id);
        m_scheduler = nullptr;
        m_id = 0;
    }
    bool isActive() const { return m_scheduler && m_id && m_scheduler->isActive(m_id); }

private:
    void swap(Timer &other) noexcept
    {
        std::swap(m_scheduler, other.m_scheduler);
        std::swap(m_id, other.m_id);
    }
    Scheduler *m_scheduler = nullptr;
    TimerId m_id = 0;
};

// Production scheduler on Qt's event loop.
class QtScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    const Clock &clock() const override { return m_clock; }
    TimerId schedule(Duration delay, Duration interval, QObject *owner, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    void cancelOwner(QObject *owner) override;
    bool isActive(TimerId id) const override;

private:
    struct Entry;
    SystemClock m_clock;
    std::unordered_map<TimerId, std::unique_ptr<Entry>> m_entries;
    TimerId m_nextId = 1;
};

} // namespace wavelorn
