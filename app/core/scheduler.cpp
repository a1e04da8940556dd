/*
 * Runs delayed and repeated callbacks on Qt timers, with one QTimer per id in m_entries. A timer
 * ends when cancel removes its entry, whether through the caller, the owner's destruction or a
 * one-shot firing. The timeout handler looks its id up first and does nothing if the entry is
 * gone.
 */
#include "core/scheduler.h"

#include "core/deferred.h"

#include <QPointer>
#include <QTimer>

namespace wavelorn {

QCoro::Task<> Scheduler::sleep(Duration delay)
{
    Deferred<void> woke;
    schedule(delay, Duration::zero(), nullptr, [woke]() mutable { woke.resolve(); });
    co_await woke;
}

struct QtScheduler::Entry
{
    QTimer *timer = nullptr; // child of the scheduler: deleted later, never inside its own timeout
    QPointer<QObject> owner;
    bool hasOwner = false;
    QMetaObject::Connection ownerGone;
};

QtScheduler::QtScheduler(QObject *parent) : QObject(parent) {}

QtScheduler::~QtScheduler()
{
    // Cut while m_entries still exists, because the connected handler calls cancel, which reads
    // the map.
    for (auto &[id, entry] : m_entries)
        QObject::disconnect(entry->ownerGone);
}

TimerId QtScheduler::schedule(Duration delay, Duration interval, QObject *owner, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    entry->hasOwner = owner != nullptr;
    entry->timer = new QTimer(this);
    entry->timer->setTimerType(Qt::PreciseTimer);
    entry->timer->setSingleShot(interval == Duration::zero());
    entry->timer->setInterval(delay);
    const bool periodic = interval != Duration::zero();
    QObject::connect(entry->timer, &QTimer::timeout, this, [this, id, interval, periodic, fn = std::move(fn)]() {
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return;
        // The QPointer turns null when the owner dies; hasOwner tells that apart from a timer that
        // never had one.
        if (it->second->hasOwner && !it->second->owner) {
            cancel(id);
            return;
        }
        if (periodic) {
            // The first wait is delay, later ones are interval: with 100 and 500, calls come at
            // about 100, 600 and 1100.
            if (it->second->timer->interval() != interval.count())
                it->second->timer->setInterval(interval);
            auto callback = fn; // the entry may be cancelled from inside the callback
            callback();
        } else {
            auto callback = fn;
            // The entry goes first, so isActive(id) is already false inside the callback and
            // cancelling there does nothing.
            cancel(id);
            callback();
        }
    });
    if (owner)
        entry->ownerGone = QObject::connect(owner, &QObject::destroyed, this, [this, id]() { cancel(id); });
    entry->timer->start();
    m_entries.emplace(id, std::move(entry));
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    QObject::disconnect(it->second->ownerGone);
    it->second->timer->stop();
    it->second->timer->deleteLater();
    m_entries.erase(it);
}

void QtScheduler::cancelOwner(QObject *owner)
{
    // Ids are gathered first, since cancel erases from the map being walked.
    std::vector<TimerId> ids;
    for (const auto &[id, entry] : m_entries)
        if (entry->hasOwner && entry->owner == owner)
            ids.push_back(id);
    for (auto id : ids)
        cancel(id);
}

bool QtScheduler::isActive(TimerId id) const
{
    return m_entries.count(id) != 0;
}

} // namespace wavelorn
