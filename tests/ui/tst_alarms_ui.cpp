/*
 * Drives the alarm list, edit and ring screens through their QML items, then compares what they
 * show with what the alarms notifier holds. Each screen test builds its own UiFixture, and the
 * test and the screens work on the same alarms: an alarm saved through the notifier appears in the
 * list, and a click on a screen changes the notifier's state. Tests call settle() after a load, a
 * click or a change of state, before they read the result. Leaving a screen is seen as the
 * router's backRequested signal, so its spy is set up before the screen loads.
 */
#include "account/drawer_model.h"
#include "alarms/alarms_notifier.h"
#include "shell/app_root_model.h"
#include "shell/router.h"
#include "ui_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Gives the same field values on each call, so whole alarms built in different places of a test
// still compare equal.
RadioStation wakeStation()
{
    RadioStation s;
    s.stationuuid = QStringLiteral("wake");
    s.name = QStringLiteral("Wake FM");
    s.url = QStringLiteral("http://127.0.0.1:9/wake.mp3");
    return s;
}

// Snooze, ramp and the enabled flag stay at the Alarm defaults. Comparing a whole alarm with this
// one therefore checks those defaults too.
Alarm alarmAt(int id, int hour, int minute, QList<int> days = {})
{
    Alarm a;
    a.id = id;
    a.hour = hour;
    a.minute = minute;
    a.days = days;
    a.station = wakeStation();
    return a;
}

AlarmsNotifier *alarmsOf(UiFixture &f)
{
    return f.registry->read(alarmsProvider.notifier());
}

Router *routerOf(UiFixture &f)
{
    return qobject_cast<Router *>(f.ui->singleton("Router"));
}

// An item that is not found gives "<missing>" rather than an empty string, so a failed comparison
// tells an absent item from one without text.
QString textOf(UiFixture &f, const char *name)
{
    QObject *o = f.ui->find(QString::fromLatin1(name));
    return o ? o->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

// Qt Test runs each private slot as a test of its own. A failing QVERIFY or QCOMPARE returns from
// the slot at once, so later steps can rely on earlier ones.
class TestAlarmsUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawerShowsAlarmsWhileTheFlagIsOn()
    {
        const QStringList ids { QStringLiteral("radio"), QStringLiteral("alarms"), QStringLiteral("about") };
        QStringList on, off;
        for (const DrawerEntry &e : drawerEntries(ids, true, true))
            on << e.route;
        // The ids still contain "alarms"; only the last argument differs, and that alone must drop
        // the entry.
        for (const DrawerEntry &e : drawerEntries(ids, true, false))
            off << e.route;
        // The radio entry has an empty route, hence the leading QString().
        QCOMPARE(on, (QStringList { QString(), QStringLiteral("/alarms"), QStringLiteral("/about") }));
        QCOMPARE(off, (QStringList { QString(), QStringLiteral("/about") }));
        QCOMPARE(Router::resolve(QStringLiteral("/alarms")).page, QStringLiteral("AlarmsScreen"));
    }

    void listShowsEmptyTextThenRowsInTimeOrder()
    {
        UiFixture f;
        QVERIFY(f.ui->load(QStringLiteral("AlarmsScreen")));
        f.ui->settle();
        QVERIFY(QmlHarness::isShown(f.ui->item(QStringLiteral("alarmsEmpty"))));
        // No desktop timers here: the listener is told when alarms can ring.
        QCOMPARE(textOf(f, "alarmsModeNote"), QStringLiteral("Alarms ring while Wavelorn is running"));

        // Saved out of time order, 6:30 before 6:05, so the rows can only match below if the list
        // is sorted by time. The ids are two apart because 5001 is where the snooze of alarm 5000
        // is planned, as the ring test checks.
        alarmsOf(f)->save(alarmAt(5000, 6, 30, { 1, 2, 3, 4, 5 }));
        alarmsOf(f)->save(alarmAt(5002, 6, 5).copyWith(false));
        f.ui->settle();
        QVERIFY(!QmlHarness::isShown(f.ui->item(QStringLiteral("alarmsEmpty"))));
        const QList<QQuickItem *> times = f.ui->visibleItems(QStringLiteral("alarmRowTime"));
        QCOMPARE(times.size(), 2);
        QCOMPARE(times[0]->property("text").toString(), QStringLiteral("6:05 AM"));
        // The 6:05 alarm was saved switched off, and its row is dimmed for that.
        QVERIFY(times[0]->opacity() < 1.0);
        const QList<QQuickItem *> subtitles = f.ui->visibleItems(QStringLiteral("alarmRowSubtitle"));
        // Index 1 is the 6:30 row; its days 1 to 5 are summed up as one word instead of five day
        // names.
        QCOMPARE(subtitles[1]->property("text").toString(), QStringLiteral("Weekdays \u00b7 Wake FM"));

        // The switch keeps everything but enabled.
        QVERIFY(f.ui->click(f.ui->visibleItems(QStringLiteral("alarmRowSwitch")).at(0)));
        f.ui->settle();
        const Alarm on = *alarmsOf(f)->alarm(5002);
        QCOMPARE(on, alarmAt(5002, 6, 5));
    }

    void newAlarmNeedsAStationAndSavesSwitchedOn()
    {
        UiFixture f;
        QSignalSpy back(routerOf(f), &Router::backRequested);
        QVERIFY(f.ui->load(QStringLiteral("AlarmEditScreen")));
        f.ui->settle();
        QCOMPARE(textOf(f, "alarmEditTitle"), QStringLiteral("New Alarm"));
        QCOMPARE(textOf(f, "alarmTimeButton"), QStringLiteral("7:00 AM"));
        QCOMPARE(textOf(f, "repeatNote"), QStringLiteral("No repeat \u2014 fires once, then turns itself off."));
        // No station is chosen yet, so the alarm cannot be saved.
        QVERIFY(!f.ui->item(QStringLiteral("saveAlarmButton"))->isEnabled());
        QVERIFY(!QmlHarness::isShown(f.ui->item(QStringLiteral("deleteAlarmButton"))));

        // Days count from 1 for Monday to 7 for Sunday, so chips 1 and 7 read "Mon, Sun".
        QVERIFY(f.ui->click(QStringLiteral("weekdayChip1")));
        QVERIFY(f.ui->click(QStringLiteral("weekdayChip7")));
        f.ui->settle();
        QCOMPARE(textOf(f, "repeatNote"), QStringLiteral("Mon, Sun"));
        QObject *form = f.ui->find(QStringLiteral("alarmEditModel"));
        // The form is reached by method name only, so the station has to travel inside a QVariant.
        QMetaObject::invokeMethod(form, "chooseStation", Q_ARG(QVariant, QVariant::fromValue(wakeStation())));
        QMetaObject::invokeMethod(form, "setTime", Q_ARG(int, 6), Q_ARG(int, 45));
        // This is a position in the list of choices, not minutes: index 3 must save as 15 minutes.
        QMetaObject::invokeMethod(form, "setSnoozeIndex", Q_ARG(int, 3));
        f.ui->settle();
        QVERIFY(f.ui->click(QStringLiteral("saveAlarmButton")));
        f.ui->settle();
        QCOMPARE(back.size(), 1);
        // The first alarm in an empty list gets id 5000.
        Alarm expected = alarmAt(5000, 6, 45, { 1, 7 });
        expected.snoozeMinutes = 15;
        QCOMPARE(alarmsOf(f)->state().alarms, QList<Alarm> { expected });
    }

    void editingKeepsAValueNotOfferedAndSavesEnabled()
    {
        UiFixture f;
        Alarm stored = alarmAt(5000, 7, 15).copyWith(false);
        // Neither 7 minutes nor 90 seconds is among the choices. The boxes show "5 min" and "Off"
        // instead, yet saving untouched must keep 7 and 90.
        stored.snoozeMinutes = 7;
        stored.rampSeconds = 90;
        alarmsOf(f)->save(stored);
        QSignalSpy back(routerOf(f), &Router::backRequested);
        QVERIFY(f.ui->load(
            QStringLiteral("AlarmEditScreen"), { { QStringLiteral("alarm"), QVariant::fromValue(stored) } }));
        f.ui->settle();
        QCOMPARE(textOf(f, "alarmEditTitle"), QStringLiteral("Edit Alarm"));
        QCOMPARE(
            f.ui->item(QStringLiteral("snoozeChoice"))->property("currentText").toString(), QStringLiteral("5 min"));
        QCOMPARE(f.ui->item(QStringLiteral("rampChoice"))->property("currentText").toString(), QStringLiteral("Off"));
        QVERIFY(f.ui->click(QStringLiteral("saveAlarmButton")));
        f.ui->settle();
        // Saving an edited alarm switches it on, even if it was off before.
        Alarm expected = stored.copyWith(true);
        QCOMPARE(*alarmsOf(f)->alarm(5000), expected);

        QVERIFY(f.ui->load(
            QStringLiteral("AlarmEditScreen"), { { QStringLiteral("alarm"), QVariant::fromValue(expected) } }));
        f.ui->settle();
        QVERIFY(f.ui->click(QStringLiteral("deleteAlarmButton")));
        f.ui->settle();
        QVERIFY(alarmsOf(f)->state().alarms.isEmpty());
        // One request came from saving and one from deleting.
        QCOMPARE(back.size(), 2);
    }

    void aStoreErrorLeavesTheScreenOpenAndSaveWorking()
    {
        UiFixture f;
        // The settings file cannot be written: a folder is in its place.
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("prefs.conf")));
        QSignalSpy back(routerOf(f), &Router::backRequested);
        QVERIFY(f.ui->load(QStringLiteral("AlarmEditScreen")));
        f.ui->settle();
        QObject *form = f.ui->find(QStringLiteral("alarmEditModel"));
        QMetaObject::invokeMethod(form, "chooseStation", Q_ARG(QVariant, QVariant::fromValue(wakeStation())));
        f.ui->settle();
        QVERIFY(f.ui->click(QStringLiteral("saveAlarmButton")));
        f.ui->settle();
        QCOMPARE(back.size(), 0);
        QVERIFY(!form->property("busy").toBool());
        QVERIFY(textOf(f, "alarmEditError").startsWith(QStringLiteral("Save failed: ")));
        QVERIFY(QmlHarness::isShown(f.ui->item(QStringLiteral("alarmEditError"))));
        QVERIFY(f.ui->item(QStringLiteral("saveAlarmButton"))->isEnabled());
    }

    void ringScreenSnoozesAndDismisses()
    {
        UiFixture f;
        Alarm a = alarmAt(5000, 1, 0, { 1, 2, 3, 4, 5, 6, 7 });
        a.snoozeMinutes = 15;
        alarmsOf(f)->save(a);
        // Declared after the fixture, so it is destroyed before the fixture whose registry it is
        // bound to.
        AppRootModel root;
        root.bindTo(*f.registry);
        QVERIFY(!root.alarmRinging());
        f.advance(std::chrono::hours(1)); // 01:00 in the test's zone or later
        // The ringing state is set by hand, so the test does not depend on the alarm going off by
        // itself.
        f.registry->read(ringingAlarmProvider.notifier()).setState(a);
        QVERIFY(root.alarmRinging());
        QVERIFY(f.ui->load(QStringLiteral("AlarmRingScreen")));
        f.ui->settle();
        QCOMPARE(textOf(f, "snoozeButton"), QStringLiteral("Snooze 15 min"));
        QCOMPARE(textOf(f, "ringStation"), QStringLiteral("Wake FM"));
        QVERIFY(!textOf(f, "ringClock").isEmpty());
        QVERIFY(f.ui->click(QStringLiteral("snoozeButton")));
        f.ui->settle();
        QVERIFY(!root.alarmRinging());
        // The times below are compared exactly, so the clock must read the same here as when the
        // snooze was clicked.
        const QDateTime now = f.scheduler->clock().now();
        // The snooze is planned under the alarm's id plus one, 5001, while snoozedUntil takes the
        // alarm's own id, 5000.
        QCOMPARE(alarmsOf(f)->scheduler().plannedAt(5001), std::optional<QDateTime>(now.addSecs(15 * 60)));
        QCOMPARE(alarmsOf(f)->scheduler().snoozedUntil(5000), std::optional<QDateTime>(now.addSecs(15 * 60)));
        QVERIFY(f.ui->load(QStringLiteral("AlarmsScreen")));
        f.ui->settle();
        QVERIFY(f.ui->visibleItems(QStringLiteral("alarmRowSubtitle"))
                    .at(0)
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("Snoozed until ")));

        // Snoozing ended the ringing, so it is set again before the dismiss button is tried.
        f.registry->read(ringingAlarmProvider.notifier()).setState(a);
        QVERIFY(f.ui->load(QStringLiteral("AlarmRingScreen")));
        f.ui->settle();
        QVERIFY(f.ui->click(QStringLiteral("dismissButton")));
        f.ui->settle();
        QVERIFY(!root.alarmRinging());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// below it.
QTEST_MAIN(TestAlarmsUi)
#include "tst_alarms_ui.moc"
