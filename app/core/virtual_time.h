#pragma once

#include "core/scheduler.h"

#include <QPointer>

#include <map>

namespace wavelorn {

class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(qint64 startMs = 1798761600000 /* 2027-01-01T00:00:00Z */) : m_nowMs(startMs) {}
    qint64 nowMs() const override { return m_nowMs; }
    void setNowMs(qint64 ms) { m_nowMs = ms; }

private:
    qint64 m_nowMs;
};

// Timers on a clock that only moves when a test advances it. Due timers fire in order of their
// due time (ties in the order they were scheduled), each with the clock set to its due time, so
// a 21-second back-off costs no real time and runs the same way every time.
class VirtualScheduler final : public Scheduler
{
public:
    explicit VirtualScheduler(qint64 startMs = 1798761600000);

    const Clock &clock() const override { return m_clock; }
    VirtualClock &virtualClock() { return m_clock; }
    TimerId schedule(Duration delay, Duration interval, QObject *owner, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    void cancelOwner(QObject *owner) override;
    bool isActive(TimerId id) const override;

    // Moves time forward, firing every timer that falls due on the way (also those scheduled by
    // callbacks while advancing). Returns the number of callbacks run.
    int advance(Duration by);
    // Fires what is due now without moving time.
    int runDue() { return advance(Duration::zero()); }
    // Advances to the next due timer and fires it (and any due at the same instant).
    bool advanceToNext();

    int pendingCount() const { return int(m_entries.size()); }
    std::optional<qint64> nextDueMs() const;

private:
    struct Entry
    {
        qint64 dueMs;
        quint64 order;
        Duration interval;
        QPointer<QObject> owner;
        bool hasOwner;
        std::function<void()> fn;
    };
    std::optional<TimerId> nextDueBy(qint64 limitMs) const;

    VirtualClock m_clock;
    std::map<TimerId, Entry> m_entries;
    TimerId m_nextId = 1;
    quint64 m_nextOrder = 1;
};

} // namespace wavelorn
