// The desktop's side of alarms against scripted peers on the test's private session bus: a
// systemd user manager that keeps transient timers, a notification server, and the running
// app's alarm port.
#include "alarms/alarm_scheduler.h"
#include "alarms/dbus_alarm_port.h"
#include "alarms/desktop_alarm_notifications.h"
#include "alarms/systemd_alarm_timers.h"
#include "alarms/systemd_types.h"
#include "async_test.h"
#include "core/virtual_time.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Alarm 5000 gives wavelorn-alarm-5000.timer; its snooze has the same form with 5001.
QString unitOfTimer(int id)
{
    return QStringLiteral("wavelorn-alarm-%1.timer").arg(id);
}

// A missing property gives an invalid variant, which fails the comparison at the caller.
QVariant propertyValue(const QList<systemd::Property> &properties, const QString &name)
{
    for (const auto &p : properties) {
        if (p.name == name)
            return p.value.variant();
    }
    return {};
}

} // namespace

// systemd's manager as far as transient timers go: it keeps the units it was given.
class FakeSystemd : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    // Each call in the order it came, as verb, unit and mode, including those answered with an
    // error.
    QStringList calls;
    // Keyed by unit name. The map keeps its keys sorted, so tests can compare them as a list.
    QMap<QString, QList<systemd::Property>> timers;
    // The units sent along with a timer. StopUnit leaves them here, and a later start under the
    // same name overwrites them.
    QMap<QString, QList<systemd::Property>> services;

public Q_SLOTS:
    // A name that is still loaded is refused, so whoever changes an alarm's time has to stop the
    // old timer first. The parameter types carry the full namespace because moc records them as
    // they are spelled.
    QDBusObjectPath StartTransientUnit(const QString &name, const QString &mode,
        const QList<wavelorn::systemd::Property> &properties, const QList<wavelorn::systemd::AuxUnit> &aux)
    {
        calls << QStringLiteral("start %1 %2").arg(name, mode);
        if (timers.contains(name)) {
            // sendErrorReply() is the answer on the bus; the empty value returned after it is not
            // sent.
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.UnitExists"), QStringLiteral("exists"));
            return {};
        }
        timers.insert(name, properties);
        for (const auto &unit : aux)
            services.insert(unit.name, unit.properties);
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
    }
    QDBusObjectPath StopUnit(const QString &name, const QString &mode)
    {
        calls << QStringLiteral("stop %1 %2").arg(name, mode);
        // remove() returns how many entries went, so 0 means that the unit was not there.
        if (!timers.remove(name)) {
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"), QStringLiteral("not loaded"));
            return {};
        }
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/2"));
    }
    // The patterns are only logged, not applied: the answer is every timer held, so a test should
    // put in nothing but alarm units.
    QList<wavelorn::systemd::UnitInfo> ListUnitsByPatterns(const QStringList &, const QStringList &patterns)
    {
        calls << QStringLiteral("list %1").arg(patterns.join(QLatin1Char(',')));
        QList<systemd::UnitInfo> units;
        for (const QString &name : timers.keys()) {
            systemd::UnitInfo u;
            u.name = name;
            u.loadState = QStringLiteral("loaded");
            u.activeState = QStringLiteral("active");
            u.subState = QStringLiteral("waiting");
            // D-Bus cannot carry an empty object path, so both paths get a valid one although no
            // test looks at them.
            u.unitPath = QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/unit/x"));
            u.jobPath = QDBusObjectPath(QStringLiteral("/"));
            units << u;
        }
        return units;
    }
};

// A notification server that hands out ids and lets the test press the actions.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList actions;
    QString summary;
    QString body;
    QList<uint> closed;
    // Notify returns it without counting up, so every notification here is number 7, the id the
    // test presses and expects to see closed.
    uint nextId = 7;

public Q_SLOTS:
    // Actions come as one flat list in which each key is followed by its label.
    uint Notify(const QString &, uint, const QString &, const QString &s, const QString &b, const QStringList &a,
        const QVariantMap &, int)
    {
        summary = s;
        body = b;
        actions = a;
        return nextId;
    }
    void CloseNotification(uint id) { closed << id; }
};

// Each fake sits on a bus connection of its own and the code under test uses the ordinary session
// bus, so calls are really marshalled. A test takes the well-known name it needs and gives it back
// at its end.
class TestAlarmDesktop : public QObject {
    Q_OBJECT

    QDBusConnection peer(const QString &name)
    {
        // A named connection is separate from sessionBus() and has its own address on the bus, as
        // another process would.
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips every test of the class.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // Needed before the first call that carries one of the systemd structs, as Qt can only
        // marshal types it knows.
        systemd::registerTypes();
    }

    void withoutASystemdUserManagerAlarmsStayInTheApp()
    {
        VirtualScheduler scheduler;
        // Nobody owns the manager's name at this point, and create() answers that with null. This
        // holds only as long as the test below gives the name back and the bus has no real
        // manager.
        QVERIFY(!SystemdAlarmTimers::create(QDBusConnection::sessionBus(), scheduler));
    }

    void timersFollowTheAlarmsAndRunTheProgram()
    {
        FakeSystemd fake;
        QDBusConnection bus = peer(QStringLiteral("fake-systemd"));
        // The object goes up before the name is taken, so whoever sees the name also finds the
        // object.
        QVERIFY(
            bus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), &fake, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.systemd1")));
        // Left from before: a timer of an alarm that is gone, one of an alarm now off, and a
        // snooze of an alarm that is still there.
        for (const int id : { 4000, 5002, 5001 })
            fake.timers.insert(unitOfTimer(id), {});

        VirtualScheduler scheduler; // 2027-01-01, a Friday, 01:00 in Berlin
        std::unique_ptr<AlarmTimers> timers
            = SystemdAlarmTimers::create(QDBusConnection::sessionBus(), scheduler, QStringLiteral("/usr/bin/wavelorn"));
        QVERIFY(timers);
        // The timers now belong to the planner and the local pointer is null, so from here on the
        // fake is where to look.
        AlarmScheduler planner(scheduler, std::move(timers), nullptr);
        QVERIFY(planner.ringsWhenClosed());

        Alarm weekdays;
        weekdays.id = 5000;
        weekdays.hour = 7;
        weekdays.minute = 30;
        weekdays.days = { 1, 2, 3, 4, 5 };
        Alarm off = weekdays;
        off.id = 5002;
        off.enabled = false;
        await(planner.plan({ weekdays, off }));

        // Of the three leftovers only 5001 stays, because its alarm 5000 is part of the plan. 5000
        // itself is new.
        QCOMPARE(QStringList(fake.timers.keys()), (QStringList { unitOfTimer(5000), unitOfTimer(5001) }));
        QVERIFY(fake.calls.contains(QStringLiteral("stop %1 replace").arg(unitOfTimer(4000))));
        QVERIFY(fake.calls.contains(QStringLiteral("stop %1 replace").arg(unitOfTimer(5002))));
        const auto &timer = fake.timers.value(unitOfTimer(5000));
        QList<systemd::CalendarTimer> calendar;
        // The value sits inside a variant, so it arrives as a raw QDBusArgument and has to be
        // unpacked into the list.
        propertyValue(timer, QStringLiteral("TimersCalendar")).value<QDBusArgument>() >> calendar;
        // A repeating alarm is one timer for its next date, not a weekly rule. It depends on being
        // planned again after it has rung.
        QCOMPARE(calendar.size(), 1);
        QCOMPARE(calendar.constFirst().base, QStringLiteral("OnCalendar"));
        // Later this Friday, in local time: systemd takes care of clock changes.
        QCOMPARE(calendar.constFirst().spec, QStringLiteral("2027-01-01 07:30:00"));
        QCOMPARE(propertyValue(timer, QStringLiteral("Persistent")), QVariant(true));
        // With this off, systemd unloads a timer that has elapsed, which frees its name for the
        // alarm's next date.
        QCOMPARE(propertyValue(timer, QStringLiteral("RemainAfterElapse")), QVariant(false));

        // The service travels in the same call as its timer and shares its base name, which is how
        // systemd pairs the two.
        const auto &service = fake.services.value(QStringLiteral("wavelorn-alarm-5000.service"));
        QList<systemd::ExecCommand> exec;
        propertyValue(service, QStringLiteral("ExecStart")).value<QDBusArgument>() >> exec;
        QCOMPARE(exec.size(), 1);
        // The id is the last argument. The started program needs it to tell the app which alarm
        // fired.
        QCOMPARE(exec.constFirst().argv,
            (QStringList {
                QStringLiteral("/usr/bin/wavelorn"), QStringLiteral("--alarm-fired"), QStringLiteral("5000") }));

        // A new time replaces the timer; a switched-off alarm loses it and its snooze.
        weekdays.hour = 8;
        // The fake refuses a name it still holds, so 08:30 can only show up if the old timer was
        // stopped before the new one was started.
        await(planner.plan({ weekdays }));
        QCOMPARE(QStringList(fake.timers.keys()), (QStringList { unitOfTimer(5000), unitOfTimer(5001) }));
        // Reading into the list clears it first, so constFirst() is the new entry and not the one
        // left from above.
        propertyValue(fake.timers.value(unitOfTimer(5000)), QStringLiteral("TimersCalendar")).value<QDBusArgument>()
            >> calendar;
        QCOMPARE(calendar.constFirst().spec, QStringLiteral("2027-01-01 08:30:00"));
        // The snooze is cancelled by its own call and the alarm's timer by planning a disabled
        // copy. Only both together leave the fake empty.
        await(planner.cancelSnooze(5000));
        await(planner.plan({ weekdays.copyWith(false) }));
        QVERIFY(fake.timers.isEmpty());

        // A snooze is a one-off timer under the odd id, its minutes from now.
        weekdays.snoozeMinutes = 15;
        // The clock still stands at 01:00 local time, and 15 minutes more make 01:15.
        await(planner.scheduleSnooze(weekdays));
        propertyValue(fake.timers.value(unitOfTimer(5001)), QStringLiteral("TimersCalendar")).value<QDBusArgument>()
            >> calendar;
        QCOMPARE(calendar.constFirst().spec, QStringLiteral("2027-01-01 01:15:00"));
        bus.unregisterService(QStringLiteral("org.freedesktop.systemd1"));
    }

    void aFiredAlarmReachesTheRunningApp()
    {
        // Without a port on the bus the hand-off reports false, so the caller can tell that no app
        // took the alarm.
        QVERIFY(!DbusAlarmPort::handOff(5000));
        auto port = DbusAlarmPort::create(QDBusConnection::sessionBus(), QDBusConnection(QString()));
        QList<int> received;
        port->setReceiver([&](int id) { received << id; });
        QVERIFY(DbusAlarmPort::handOff(5001));
        // Compared without waiting: the receiver has run by the time handOff() returns.
        QCOMPARE(received, QList<int> { 5001 });
        // Destroying the port gives its name up, and the next hand-off finds nobody again.
        port.reset();
        QVERIFY(!DbusAlarmPort::handOff(5000));
    }

    void notificationActionsSnoozeAndDismiss()
    {
        FakeNotifications fake;
        QDBusConnection bus = peer(QStringLiteral("fake-notifications"));
        QVERIFY(bus.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &fake, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        // The server has to be on the bus by now, as create() is expected to find it.
        auto notifications = DesktopAlarmNotifications::create();
        QVERIFY(notifications);
        QSignalSpy snoozed(notifications.get(), &AlarmNotifications::snoozeRequested);
        QSignalSpy dismissed(notifications.get(), &AlarmNotifications::dismissRequested);
        notifications->show(QStringLiteral("Alarm"), QStringLiteral("7:30 AM \u00b7 Wake FM"), 15);
        // The call crosses the bus, so its arrival is waited for. The minutes passed to show() end
        // up in the label of the snooze action.
        QTRY_COMPARE(fake.actions,
            (QStringList { QStringLiteral("snooze"), QStringLiteral("Snooze 15 min"), QStringLiteral("dismiss"),
                QStringLiteral("Dismiss") }));
        QCOMPARE(fake.body, QStringLiteral("7:30 AM \u00b7 Wake FM"));

        // Sends the signal a real server emits when a button is clicked. The id says which
        // notification it belongs to.
        auto press = [&](uint id, const QString &action) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            signal << id << action;
            QVERIFY(bus.send(signal));
        };
        // Someone else's notification is not ours to answer.
        QTest::qWait(50);
        // The foreign id goes first on purpose. Signals from one sender arrive in order, so once
        // the press on 7 has been counted, the one on 99 has been dealt with too, and a count of 1
        // shows that it was ignored.
        press(99, QStringLiteral("snooze"));
        press(7, QStringLiteral("snooze"));
        QTRY_COMPARE(snoozed.size(), 1);
        press(7, QStringLiteral("dismiss"));
        QTRY_COMPARE(dismissed.size(), 1);
        notifications->cancel();
        // The id closed is the one Notify handed out.
        QTRY_COMPARE(fake.closed, QList<uint> { 7 });
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }
};

// The zone is set before the application object and before any time is read, because the expected
// timer texts such as 07:30:00 are Berlin local time.
int main(int argc, char *argv[])
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    TestAlarmDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_alarm_desktop.moc"
