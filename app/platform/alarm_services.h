#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

namespace wavelorn {

// Timers the desktop keeps while the app is closed; each one starts the app with the alarm's
// id when it is due (or hands the id to the running app).
class AlarmTimers {
public:
    virtual ~AlarmTimers() = default;
    // Plans the timer with this id for a local wall-clock time, replacing any it had.
    virtual QCoro::Task<> schedule(int id, QDateTime at) = 0;
    virtual QCoro::Task<> cancel(int id) = 0;
    // The ids that have a timer now.
    virtual QCoro::Task<QList<int>> scheduledIds() = 0;
};

// Where the outside reaches the running app's alarms: ids of alarms that fired (from the
// desktop's timers or a second start of the program), and the machine waking from sleep.
// Ids that arrive before anyone listens wait for the receiver.
class AlarmPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void deliver(int id)
    {
        if (m_receiver)
            m_receiver(id);
        else
            m_pending << id;
    }
    void setReceiver(std::function<void(int)> receiver)
    {
        m_receiver = std::move(receiver);
        if (!m_receiver)
            return;
        for (const int id : std::exchange(m_pending, {}))
            m_receiver(id);
    }
    void notifyResumed() { Q_EMIT resumed(); }

Q_SIGNALS:
    void resumed();

private:
    std::function<void(int)> m_receiver;
    QList<int> m_pending;
};

// The desktop notification of a ringing alarm, with Snooze and Dismiss.
class AlarmNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void show(const QString &title, const QString &body, int snoozeMinutes) = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    void snoozeRequested();
    void dismissRequested();
};

} // namespace wavelorn
