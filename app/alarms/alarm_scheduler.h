#pragma once

#include "alarms/alarm.h"
#include "core/generation.h"
#include "core/scheduler.h"
#include "platform/alarm_services.h"

#include <QMap>
#include <QObject>
#include <QTimeZone>

#include <memory>

namespace wavelorn {

// Plans each enabled alarm's next ring and the snoozes (under the alarm's id + 1). With the
// desktop's timers an alarm rings even when the app is closed; without them the app keeps the
// times itself and rings while it runs, checking the wall clock now and then and after the
// machine wakes (its timers do not count the time it slept).
class AlarmScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr Duration wallClockCheck = 30s;

    AlarmScheduler(
        Scheduler &scheduler, std::unique_ptr<AlarmTimers> timers, AlarmPort *port, QObject *parent = nullptr);
    ~AlarmScheduler() override;

    bool ringsWhenClosed() const { return m_timers != nullptr; }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    // Every enabled alarm gets its next ring; disabled and unknown ones lose theirs; snoozes of
    // known alarms stay. A plan asked for while one runs follows it with the newest list.
    QCoro::Task<> plan(QList<Alarm> alarms);
    QCoro::Task<> scheduleSnooze(Alarm alarm);
    QCoro::Task<> cancelSnooze(int alarmId);

    // The in-app plan, for the screens' tests and the log.
    std::optional<QDateTime> plannedAt(int id) const;
    // When the snooze of this alarm ends, while one is planned.
    std::optional<QDateTime> snoozedUntil(int alarmId) const;
    // The snooze of this alarm has rung.
    void snoozeRang(int alarmId);

    static int snoozeId(int alarmId) { return alarmId + 1; }
    static int alarmIdOf(int scheduledId) { return scheduledId % 2 ? scheduledId - 1 : scheduledId; }

Q_SIGNALS:
    // In-app: a planned time has come.
    void fired(int id);
    void snoozesChanged();

private:
    QCoro::Task<> runPlan(QList<Alarm> alarms);
    QCoro::Task<> setTimer(int id, QDateTime at);
    QCoro::Task<> dropTimer(int id);
    void armInApp();
    void fireDue();

    Scheduler &m_scheduler;
    std::unique_ptr<AlarmTimers> m_timers;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QMap<int, qint64> m_due;
    QMap<int, qint64> m_snoozedUntil;
    Timer m_nextTimer;
    Timer m_checkTimer;
    bool m_planning = false;
    std::optional<QList<Alarm>> m_nextPlan;
    AliveFlag m_alive;
};

} // namespace wavelorn
