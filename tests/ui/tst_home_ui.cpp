/*
 * Checks which home tab stays selected when the set of tabs changes, and how typed text becomes a
 * search query. The rules in HomeTabs are first tested as plain functions; the loaded screen is
 * then driven through the object named homeModel, by setting its currentIndex, searching and
 * searchText in place of clicks and keys. The typing delay is tested with the fixture's advance,
 * so its steps can be exact to the millisecond.
 */
#include "catalogue/radio_providers.h"
#include "config_fixture.h"
#include "shell/home_tabs.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

class TestHomeUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabRules_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("still valid") << 1 << 3 << 1;
        // The index is held to the last tab: 2 with two tabs left becomes 1, and with one tab left
        // 0. An index still in range, such as 1 of 3, is kept.
        QTest::newRow("removed below the selection") << 2 << 2 << 1;
        QTest::newRow("one tab left") << 2 << 1 << 0;
    }
    void tabRules()
    {
        QFETCH(int, current);
        QFETCH(int, newCount);
        QFETCH(int, expected);
        QCOMPARE(HomeTabs::indexAfterCountChange(current, newCount), expected);
    }

    void myStationsMove()
    {
        const QStringList tabs{QStringLiteral("browse"), QStringLiteral("myStations")};
        // The result is the index to move to, or -1 to stay. It stays when the last argument is
        // false and when My Stations is already current, be it at index 1 or at index 0.
        QCOMPARE(HomeTabs::myStationsMoveTarget(tabs, 0, true), 1);
        QCOMPARE(HomeTabs::myStationsMoveTarget(tabs, 0, false), -1);
        QCOMPARE(HomeTabs::myStationsMoveTarget(tabs, 1, true), -1);
        QCOMPARE(HomeTabs::myStationsMoveTarget({QStringLiteral("myStations"), QStringLiteral("browse")}, 0, true), -1);
    }

    void recordingsTabFollowsItsFlagAndKeepsTheSelection()
    {
        UiFixture f;
        serveConfig(f, "{'schemaVersion':1,'flags':{'recordings':false},"
                       "'nav':{'homeTabs':['browse','recordings','myStations']}}");
        QVERIFY(f.ui->load(QStringLiteral("HomeScreen")));
        QCOMPARE(f.ui->item(QStringLiteral("homeTab_0"))->property("text").toString(), QStringLiteral("Browse"));
        QCOMPARE(f.ui->item(QStringLiteral("homeTab_1"))->property("text").toString(), QStringLiteral("My Stations"));
        // Three tabs are configured, but with the flag off recordings takes no place, so My
        // Stations moves up to index 1.
        QVERIFY(!f.ui->item(QStringLiteral("homeTab_2")));

        QObject *home = f.ui->find(QStringLiteral("homeModel"));
        home->setProperty("currentIndex", 1);
        f.ui->settle();
        QCOMPARE(home->property("currentIndex").toInt(), 1);
        QVERIFY(f.ui->item(QStringLiteral("myStationsEmpty")));
        QCOMPARE(f.ui->item(QStringLiteral("myStationsEmpty"))->property("text").toString(),
                 QStringLiteral("Log in to manage your custom stations."));

        serveConfig(f, "{'schemaVersion':1,'flags':{'recordings':true},"
                       "'nav':{'homeTabs':['browse','recordings','myStations']}}");
        QCOMPARE(f.ui->item(QStringLiteral("homeTab_1"))->property("text").toString(), QStringLiteral("Recordings"));
        // The index is what is kept: position 1 was My Stations and is now Recordings.
        QCOMPARE(home->property("currentIndex").toInt(), 1);

        home->setProperty("currentIndex", 2);
        serveConfig(f, "{'schemaVersion':1,'flags':{'recordings':false},'nav':{'homeTabs':['browse','recordings','myStations']}}");
        // From index 2 of three tabs to two tabs, the selection falls back to 1, which is My
        // Stations again.
        QCOMPARE(home->property("currentIndex").toInt(), 1);
    }

    void searchSetsTheQueryOnceAfterTypingStopsAndLeavingResetsIt()
    {
        UiFixture f;
        QVERIFY(f.ui->load(QStringLiteral("HomeScreen")));
        QStringList queries;
        // sub is held until the end of the test to keep the listener registered.
        auto sub = f.registry->listen(searchQueryProvider, [&](const auto &, const QString &q) { queries << q; });

        QObject *home = f.ui->find(QStringLiteral("homeModel"));
        home->setProperty("searching", true);
        f.ui->settle();
        QVERIFY(f.ui->item(QStringLiteral("searchField"))->isVisible());
        QVERIFY(!f.ui->item(QStringLiteral("homeTabs"))->isVisible());
        home->setProperty("searchText", QStringLiteral(" ja"));
        f.advance(std::chrono::milliseconds(100));
        home->setProperty("searchText", QStringLiteral(" jazz "));
        // The second text came 100 ms after the first and must restart the wait. At 279 ms in all,
        // a timer still running from " ja" would have fired long ago; 1 ms more makes 180 since
        // the last change, and the trimmed "jazz" arrives once.
        f.advance(std::chrono::milliseconds(179));
        QVERIFY(queries.isEmpty());
        f.advance(std::chrono::milliseconds(1));
        QCOMPARE(queries, QStringList{QStringLiteral("jazz")});

        home->setProperty("searching", false);
        f.ui->settle();
        // Leaving the search clears the query at once, with no advance of the clock in between.
        QCOMPARE(queries.last(), QString());
        QCOMPARE(f.ui->item(QStringLiteral("searchField"))->property("text").toString(), QString());
        QVERIFY(f.ui->item(QStringLiteral("homeTabs"))->isVisible());
    }

};

QTEST_MAIN(TestHomeUi)
#include "tst_home_ui.moc"
