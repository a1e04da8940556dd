#pragma once

#include "core/scheduler.h"
#include "platform/alarm_services.h"

#include <QDBusConnection>

#include <memory>

namespace wavelorn {

// Alarm timers as transient systemd user timers ("wavelorn-alarm-<id>.timer", local-time
// calendar, persistent) whose service runs this program with --alarm-fired <id>.
class SystemdAlarmTimers final : public AlarmTimers {
public:
    // Null when the bus has no systemd user manager.
    static std::unique_ptr<AlarmTimers> create(QDBusConnection bus, Scheduler &scheduler, QString program = {});
    SystemdAlarmTimers(QDBusConnection bus, Scheduler &scheduler, QString program);

    QCoro::Task<> schedule(int id, QDateTime at) override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<QList<int>> scheduledIds() override;

    static QString timerName(int id);
    static QString serviceName(int id);
    // systemd's calendar form of a local wall-clock time.
    static QString calendarSpec(const QDateTime &local);
    // What the started program needs to reach this desktop.
    static QStringList sessionEnvironment();

    // StartTransientUnit's arguments: the timer and its service.
    QVariantList transientTimerArguments(int id, const QDateTime &at) const;

private:
    QCoro::Task<QDBusMessage> call(QString method, QVariantList arguments);

    QDBusConnection m_bus;
    Scheduler &m_scheduler;
    QString m_program;
};

} // namespace wavelorn
