/*
 * Keeps timers in a map by id and runs them only inside advance(), which steps the clock from one
 * due time to the next and ends at the target. schedule() stamps each entry with a due time and a
 * running order number, and nextDueBy() picks the earliest by that pair. The search starts afresh
 * after each callback, so timers that a callback adds or cancels are taken into account.
 */
#include "core/virtual_time.h"

#include "core/deferred.h"

namespace wavelorn {

VirtualScheduler::VirtualScheduler(qint64 startMs) : m_clock(startMs) {}

TimerId VirtualScheduler::schedule(Duration delay, Duration interval, QObject *owner, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    m_entries.emplace(id, Entry{m_clock.nowMs() + std::max<qint64>(0, delay.count()), m_nextOrder++, interval,
                               owner, owner != nullptr, std::move(fn)});
    return id;
}

void VirtualScheduler::cancel(TimerId id)
{
    m_entries.erase(id);
}

void VirtualScheduler::cancelOwner(QObject *owner)
{
    std::erase_if(m_entries, [owner](const auto &item) { return item.second.hasOwner && item.second.owner == owner; });
}

bool VirtualScheduler::isActive(TimerId id) const
{
    auto it = m_entries.find(id);
    return it != m_entries.end() && (!it->second.hasOwner || it->second.owner);
}

std::optional<TimerId> VirtualScheduler::nextDueBy(qint64 limitMs) const
{
    std::optional<TimerId> best;
    const Entry *bestEntry = nullptr;
    for (const auto &[id, entry] : m_entries) {
        if (entry.dueMs > limitMs)
            continue;
        if (!bestEntry || entry.dueMs < bestEntry->dueMs
            || (entry.dueMs == bestEntry->dueMs && entry.order < bestEntry->order)) {
            best = id;
            bestEntry = &entry;
        }
    }
    return best;
}

std::optional<qint64> VirtualScheduler::nextDueMs() const
{
    auto id = nextDueBy(std::numeric_limits<qint64>::max());
    if (!id)
        return std::nullopt;
    return m_entries.at(*id).dueMs;
}

int VirtualScheduler::advance(Duration by)
{
    const qint64 target = m_clock.nowMs() + std::max<qint64>(0, by.count());
    int fired = 0;
    while (auto id = nextDueBy(target)) {
        auto it = m_entries.find(*id);
        Entry &entry = it->second;
        m_clock.setNowMs(std::max(m_clock.nowMs(), entry.dueMs));
        // An entry whose owner has died is dropped here, unrun and uncounted.
        if (entry.hasOwner && !entry.owner) {
            m_entries.erase(it);
            continue;
        }
        // Copied because the entry may be gone when the callback runs: a one-shot is erased first,
        // and a repeating timer may cancel itself.
        std::function<void()> fn = entry.fn;
        if (entry.interval > Duration::zero()) {
            // Counted from the due time, so a 10 ms timer advanced by 35 ms fires at 10, 20 and 30
            // and is next due at 40.
            entry.dueMs += entry.interval.count();
            entry.order = m_nextOrder++;
        } else {
            m_entries.erase(it);
        }
        ++fired;
        fn();
    }
    m_clock.setNowMs(target);
    return fired;
}

bool VirtualScheduler::advanceToNext()
{
    auto due = nextDueMs();
    if (!due)
        return false;
    advance(Duration(std::max<qint64>(0, *due - m_clock.nowMs())));
    return true;
}

} // namespace wavelorn
