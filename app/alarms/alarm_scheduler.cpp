/*
 * Keeps a time for each enabled alarm and each snooze, either in the desktop's timers or in m_due,
 * a map from id to UTC milliseconds. A plan compares the wanted times with what is already
 * scheduled, drops the leftovers and sets the rest again. In the app, one timer is armed for the
 * earliest entry, and due entries leave the map before fired is emitted. Coroutines watch m_alive,
 * because the scheduler can be destroyed while they wait.
 */
#include "alarms/alarm_scheduler.h"

#include "alarms/alarms_logging.h"
#include "core/errors.h"

#include <QSet>

namespace wavelorn {

AlarmScheduler::AlarmScheduler(
    Scheduler &scheduler, std::unique_ptr<AlarmTimers> timers, AlarmPort *port, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_timers(std::move(timers))
{
    // The periodic check and the wake signal are needed only in the app; with desktop timers m_due
    // stays empty.
    if (!m_timers) {
        m_checkTimer = Timer::periodic(m_scheduler, wallClockCheck, this, [this]() { fireDue(); });
        if (port)
            connect(port, &AlarmPort::resumed, this, [this]() {
                qCInfo(lcAlarms) << "the machine woke: checking the alarms";
                fireDue();
            });
    }
}

AlarmScheduler::~AlarmScheduler()
{
    m_alive.kill();
}

// Gives nothing when the desktop's timers hold the plan, since m_due is not filled then.
std::optional<QDateTime> AlarmScheduler::plannedAt(int id) const
{
    const auto it = m_due.constFind(id);
    if (it == m_due.constEnd())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*it, Qt::UTC);
}

QCoro::Task<> AlarmScheduler::plan(QList<Alarm> alarms)
{
    // Only the newest waiting list is kept: if B and C arrive while A runs, C replaces B and runs
    // after A. The caller of a waiting plan returns at once, before that plan has run.
    if (m_planning) {
        m_nextPlan = std::move(alarms);
        co_return;
    }
    m_planning = true;
    const auto alive = m_alive.watch();
    std::optional<QList<Alarm>> next = std::move(alarms);
    while (next) {
        QList<Alarm> current = std::move(*next);
        co_await runPlan(std::move(current));
        // Checked before any member is touched, as the scheduler may have gone during the wait.
        if (!AliveFlag::alive(alive))
            co_return;
        // The exchange empties the slot, so the loop ends unless another list came in meanwhile.
        next = std::exchange(m_nextPlan, std::nullopt);
    }
    m_planning = false;
}

QCoro::Task<> AlarmScheduler::runPlan(QList<Alarm> alarms)
{
    const auto alive = m_alive.watch();
    const QDateTime now = m_scheduler.clock().now();
    QSet<int> known;
    QMap<int, QDateTime> wanted;
    for (const Alarm &alarm : alarms) {
        // Disabled alarms count as known too, so a one-time alarm that switched itself off keeps
        // its snooze.
        known.insert(alarm.id);
        if (!alarm.enabled)
            continue;
        const QDateTime at = nextOccurrence(alarm, now, m_zone);
        if (at.isValid())
            wanted.insert(alarm.id, at);
    }
    QList<int> existing;
    if (m_timers) {
        try {
            // If the listing fails, existing stays empty: nothing is dropped, but the wanted times
            // are still set.
            existing = co_await m_timers->scheduledIds();
        } catch (...) {
            qCWarning(lcAlarms).noquote()
                << "the alarm timers could not be listed:" << errorText(std::current_exception());
        }
        if (!AliveFlag::alive(alive))
            co_return;
    } else {
        // A copy of the keys, so dropTimer can remove from m_due during the loop.
        existing = m_due.keys();
    }
    for (const int id : existing) {
        // Odd ids are snoozes: 5001 belongs to alarm 5000 and stays while 5000 is in the list.
        const bool snoozeOfKnown = id % 2 == 1 && known.contains(alarmIdOf(id));
        if (!wanted.contains(id) && !snoozeOfKnown) {
            co_await dropTimer(id);
            if (!AliveFlag::alive(alive))
                co_return;
        }
    }
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        co_await setTimer(it.key(), it.value());
        if (!AliveFlag::alive(alive))
            co_return;
    }
}

std::optional<QDateTime> AlarmScheduler::snoozedUntil(int alarmId) const
{
    const auto it = m_snoozedUntil.constFind(alarmId);
    if (it == m_snoozedUntil.constEnd())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*it, Qt::UTC);
}

void AlarmScheduler::snoozeRang(int alarmId)
{
    // The signal is sent only if a snooze was recorded, so a repeated call is harmless.
    if (m_snoozedUntil.remove(alarmId))
        Q_EMIT snoozesChanged();
}

QCoro::Task<> AlarmScheduler::scheduleSnooze(Alarm alarm)
{
    // Counted from now and not from the alarm's set time: 9 minutes pressed at 07:02 gives 07:11.
    const QDateTime at = m_scheduler.clock().now().addSecs(qint64(alarm.snoozeMinutes) * 60);
    m_snoozedUntil.insert(alarm.id, at.toMSecsSinceEpoch());
    Q_EMIT snoozesChanged();
    qCInfo(lcAlarms).noquote()
        << QStringLiteral("alarm %1 snoozed until %2").arg(alarm.id).arg(at.toString(Qt::ISODate));
    co_await setTimer(snoozeId(alarm.id), at);
}

QCoro::Task<> AlarmScheduler::cancelSnooze(int alarmId)
{
    // Clears the recorded end first, so screens stop showing the snooze before the timer is
    // dropped.
    snoozeRang(alarmId);
    co_await dropTimer(snoozeId(alarmId));
}

QCoro::Task<> AlarmScheduler::setTimer(int id, QDateTime at)
{
    if (!m_timers) {
        // Replaces an earlier time under the same id, so planning again leaves no duplicates.
        m_due.insert(id, at.toMSecsSinceEpoch());
        armInApp();
        co_return;
    }
    try {
        co_await m_timers->schedule(id, at.toTimeZone(m_zone));
    } catch (...) {
        // A failure is only logged, so one refused timer does not keep the rest of the plan from
        // being set.
        qCWarning(lcAlarms).noquote()
            << QStringLiteral("alarm %1 could not be planned: %2").arg(id).arg(errorText(std::current_exception()));
    }
}

QCoro::Task<> AlarmScheduler::dropTimer(int id)
{
    if (!m_timers) {
        if (m_due.remove(id))
            armInApp();
        co_return;
    }
    try {
        co_await m_timers->cancel(id);
    } catch (...) {
        qCWarning(lcAlarms).noquote() << QStringLiteral("the timer of alarm %1 could not be removed: %2")
                                             .arg(id)
                                             .arg(errorText(std::current_exception()));
    }
}

void AlarmScheduler::armInApp()
{
    m_nextTimer.cancel();
    if (m_due.isEmpty())
        return;
    const qint64 first = *std::min_element(m_due.cbegin(), m_due.cend());
    // A time already past gives a delay of 0 and not a negative one, so it fires on the next turn
    // of the scheduler.
    const qint64 delay = std::max<qint64>(0, first - m_scheduler.clock().nowMs());
    m_nextTimer = Timer::singleShot(m_scheduler, Duration(delay), this, [this]() { fireDue(); });
}

void AlarmScheduler::fireDue()
{
    const qint64 now = m_scheduler.clock().nowMs();
    // Collected first, because removing entries while iterating would invalidate the iterator.
    QList<int> due;
    for (auto it = m_due.cbegin(); it != m_due.cend(); ++it) {
        if (it.value() <= now)
            due << it.key();
    }
    for (const int id : due)
        m_due.remove(id);
    // Armed before the signals, so a handler that plans again works on a map without the fired
    // entries and its timer is not replaced afterwards.
    armInApp();
    const auto alive = m_alive.watch();
    for (const int id : due) {
        // A handler of fired may destroy the scheduler; the ids are a local copy, but emitting
        // needs a living object.
        if (!AliveFlag::alive(alive))
            return;
        Q_EMIT fired(id);
    }
}

} // namespace wavelorn
