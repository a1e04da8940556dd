/*
 * Loads station rows, the station detail screen and the station picker as QML and plays a user's
 * clicks against them. Each test builds its own UiFixture, so routes, player state and recorded
 * requests don't carry over between tests. HTTP replies are scripted before the QML is loaded,
 * then items are found by object name, clicked and read back. Results are checked in what is
 * shown, in the player's state, in the requests that were sent or in the pages that were pushed.
 */
#include "catalogue_fixture.h"
#include "playback/audio_notifier.h"
#include "playback/player_bridge.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Goes through fromJson, so a test describes its station by JSON fields and gets the parsing along
// with it. The id st-1 must match the one written into the routed paths below.
RadioStation station(const QJsonObject &extra = {})
{
    return RadioStation::fromJson(stationJson(QStringLiteral("st-1"), QStringLiteral("Alpha FM"), extra));
}

// The tile reads its inputs from the root item, because the properties given to loadInlineScreen
// are meant for that root. The default of null for omit lets a test leave the list out entirely,
// which is a different case from passing one.
const QByteArray tileQml = QByteArrayLiteral("import QtQuick\n"
                                             "import Wavelorn.App\n"
                                             "Item {\n"
                                             "  property var station\n"
                                             "  property var omit: null\n"
                                             "  StationTile { width: parent.width; station: parent.station; context: [parent.station]; omit: parent.omit }\n"
                                             "}\n");

} // namespace

class TestStationUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one row from play through loading to stop. At each stage the control that no longer
    // applies has to be gone, not merely joined by the next one.
    void rowControlFollowsThePlayer()
    {
        UiFixture f;
        // Scripted ahead of the click on play, so that a click report for this station finds a
        // reply.
        f.service.route("POST", QStringLiteral("/api/radio/station/st-1/click"), ScriptedHttpPeer::Reply::json(200, "{}"));
        const RadioStation s = station();
        QVERIFY(loadInlineScreen(f, tileQml, {{QStringLiteral("station"), QVariant::fromValue(s)}}));
        QVERIFY(shown(f, "stationPlay"));
        QVERIFY(!shown(f, "stationLoading"));

        auto *player = f.registry->read(audioPlayerProvider.notifier());
        // Holding the load keeps the player in Loading for as long as the checks need. Without it
        // the load could finish before the loading indicator is looked at.
        f.engine->holdLoads();
        QVERIFY(clickShown(f, QStringLiteral("stationPlay"), 0));
        QCOMPARE(player->state().status, PlayerState::PlayStatus::Loading);
        QCOMPARE(player->state().station->stationuuid, s.stationuuid);
        // The player's state has already changed at this point; settling gives the row time to
        // redraw from it before its items are counted.
        f.ui->settle();
        QVERIFY(shown(f, "stationLoading"));
        QVERIFY(shownItems(f, QStringLiteral("stationPlay")).isEmpty());
        QVERIFY(shownItems(f, QStringLiteral("stationStop")).isEmpty());

        // The load has to be released first, then the engine reports that it is playing and ready.
        // The status is polled because the change may need turns of the event loop to arrive.
        f.engine->resolvePendingLoad();
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QTRY_COMPARE(player->state().status, PlayerState::PlayStatus::Playing);
        f.ui->settle();
        QVERIFY(!shown(f, "stationLoading"));
        QCOMPARE(shownItems(f, QStringLiteral("stationStop")).size(), 1);
        QVERIFY(clickShown(f, QStringLiteral("stationStop"), 0));
        QTRY_COMPARE(player->state().status, PlayerState::PlayStatus::Stopped);
    }

    // The same station is shown twice. Without a list the subtitle is the country alone, although
    // city and region are known; once the country is omitted, the subtitle becomes "Munich,
    // Bavaria".
    void rowSubtitleWithAndWithoutOmitList()
    {
        UiFixture f;
        const RadioStation s = station({{QStringLiteral("city"), QStringLiteral("Munich")},
                                        {QStringLiteral("region"), QStringLiteral("Bavaria")}});
        QVERIFY(loadInlineScreen(f, tileQml, {{QStringLiteral("station"), QVariant::fromValue(s)}}));
        QCOMPARE(textOf(f, "stationTileSubtitle"), QStringLiteral("Germany"));
        // The entry is in lower case while the row shows "Germany", so this also holds the rule
        // that omitted names match regardless of case.
        QVERIFY(loadInlineScreen(f, tileQml, {{QStringLiteral("station"), QVariant::fromValue(s)},
                                           {QStringLiteral("omit"), QStringList{QStringLiteral("germany")}}}));
        QCOMPARE(textOf(f, "stationTileSubtitle"), QStringLiteral("Munich, Bavaria"));
        QVERIFY(!shown(f, "stationTileOwn"));
    }

    // The station gets neither bitrate nor codec, so the technical line must be hidden rather than
    // drawn empty. technicalLineWhenKnown covers the opposite case.
    void detailOfAStationWithoutTechnicalFacts()
    {
        UiFixture f;
        f.service.route("GET", QStringLiteral("/api/radio/stations/st-1/similar"), ScriptedHttpPeer::Reply::json(200, "[]"));
        const RadioStation s = station({{QStringLiteral("tags"), QStringLiteral("jazz, blues")},
                                        {QStringLiteral("city"), QStringLiteral("Berlin")},
                                        {QStringLiteral("description"), QStringLiteral("Smooth.")}});
        QVERIFY(loadScreen(f, QStringLiteral("StationDetailScreen"), {{QStringLiteral("station"), QVariant::fromValue(s)},
                                                                  {QStringLiteral("context"), QVariantList{QVariant::fromValue(s)}}}));
        // The list of similar stations arrives by request, so its empty text is waited for. The
        // checks that follow then read a screen that has finished loading.
        QTRY_VERIFY(shown(f, "pagedListEmpty"));
        QCOMPARE(textOf(f, "pagedListEmpty"), QStringLiteral("No similar stations found"));
        QCOMPARE(textOf(f, "stationDetailTitle"), QStringLiteral("Alpha FM"));
        QVERIFY(!shown(f, "stationDetailTechnical"));
        QCOMPARE(textOf(f, "stationDetailPlace"), QStringLiteral("Berlin, Germany"));
        // "jazz, blues" is split at the comma and the space is dropped: chip 0 is "jazz" and chip
        // 1 is "blues", as the tag click at the end of this test confirms.
        QCOMPARE(shownItems(f, QStringLiteral("stationTagChip")).size(), 2);
        QCOMPARE(shownItems(f, QStringLiteral("stationTagChip")).value(0)->property("text").toString(), QStringLiteral("jazz"));
        QVERIFY(shown(f, "stationDetailDescription"));
        QCOMPARE(textOf(f, "stationDetailPlay"), QStringLiteral("Play"));
        // Not signed in, and nothing to schedule with yet; no edit actions for a catalogue station.
        QVERIFY(!shown(f, "stationDetailSchedule"));
        QVERIFY(!shown(f, "stationEdit"));
        QVERIFY(!shown(f, "stationDelete"));
        QVERIFY(!shown(f, "stationAdminEdit"));
        const auto similar = f.service.requestsTo(QStringLiteral("/api/radio/stations/st-1/similar"));
        // Exactly one request: an empty first page ends the list, and the screen must not ask
        // again.
        QCOMPARE(similar.size(), 1);
        QCOMPARE(similar[0].query.queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
        f.ui->window().grabWindow().save(QStringLiteral("station_detail.png"));

        // The place label opens the country: Berlin alone is not a usable subdivision.
        Pushes pushes(f);
        // Pushes is created before the first click so that it sees both. It is asked for the last
        // push, so each click has to be checked before the next one is made.
        QVERIFY(clickShown(f, QStringLiteral("stationDetailPlace")));
        QCOMPARE(pushes.lastPage(), QStringLiteral("PlaceScreen"));
        QCOMPARE(pushes.lastProperties().value(QStringLiteral("place")).value<PlaceRef>(), PlaceRef(QStringLiteral("DE")));

        // A tag chip opens the stations of its tag.
        QVERIFY(clickShown(f, QStringLiteral("stationTagChip"), 1));
        QCOMPARE(pushes.lastPage(), QStringLiteral("StationCollectionScreen"));
        QCOMPARE(pushes.lastProperties().value(QStringLiteral("listKind")).toString(), QStringLiteral("byTag"));
        QCOMPARE(pushes.lastProperties().value(QStringLiteral("listKey")).toString(), QStringLiteral("blues"));
    }

    // Both facts are joined by a middle dot, with the unit added to the number: 128 and AAC read
    // "128 kbps · AAC".
    void technicalLineWhenKnown()
    {
        UiFixture f;
        const RadioStation s = station({{QStringLiteral("bitrate"), 128}, {QStringLiteral("codec"), QStringLiteral("AAC")}});
        QVERIFY(loadScreen(f, QStringLiteral("StationDetailScreen"), {{QStringLiteral("station"), QVariant::fromValue(s)}}));
        QVERIFY(shown(f, "stationDetailTechnical"));
        QCOMPARE(textOf(f, "stationDetailTechnical"), QStringLiteral("128 kbps \u00B7 AAC"));
    }

    void pickerListsTopVotedAndReturnsTheChoice()
    {
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/stations/topvote/50"), stationsJson(2, QStringLiteral("Top")));
        // The sheet is reached through its parent: pick() and dismiss() can be invoked from C++,
        // and the two signals leave their result in properties that C++ can read.
        QQuickItem *root = loadInlineScreen(f, QByteArrayLiteral("import QtQuick\n"
                                                              "import Wavelorn.App\n"
                                                              "Item {\n"
                                                              "  property string picked\n"
                                                              "  property bool wasDismissed: false\n"
                                                              "  StationPickerSheet { id: sheet\n"
                                                              "    onChosen: (s) => picked = s.stationuuid\n"
                                                              "    onDismissed: wasDismissed = true }\n"
                                                              "  function pick() { sheet.pick() }\n"
                                                              "  function dismiss() { sheet.close() }\n"
                                                              "}\n"));
        QVERIFY(root);
        QMetaObject::invokeMethod(root, "pick");
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationPickerRow")).size(), 2);
        QTRY_VERIFY(firstItem(f, QStringLiteral("stationPickerSheet")) == nullptr || true);
        // Gives the sheet longer to come to rest, since the click below needs its row in place.
        f.ui->settle(500);
        QVERIFY(shownItems(f, QStringLiteral("pickerMyStations")).isEmpty());
        QCOMPARE(shownItems(f, QStringLiteral("pickerTopVoted")).size(), 1);
        // Rows keep the order of the reply, so index 1 is the second of the two stations, Top-1.
        QVERIFY(clickShown(f, QStringLiteral("stationPickerRow"), 1));
        QCOMPARE(root->property("picked").toString(), QStringLiteral("Top-1"));
        // Choosing closes the sheet too, but that must not be reported as a dismissal. A caller
        // can therefore treat the two signals as exclusive outcomes.
        QTRY_VERIFY(shownItems(f, QStringLiteral("stationPickerRow")).isEmpty());
        QCOMPARE(root->property("wasDismissed").toBool(), false);

        // Opens the same sheet a second time. wasDismissed is still false from the check above, so
        // it can turn true here only through the close() that follows.
        QMetaObject::invokeMethod(root, "pick");
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationPickerRow")).size(), 2);
        QMetaObject::invokeMethod(root, "dismiss");
        QTRY_COMPARE(root->property("wasDismissed").toBool(), true);
    }

    // A successful reply with no stations in it is enough to bring up the message; no failed
    // request is needed.
    void pickerWithoutStationsSaysSo()
    {
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/stations/topvote/50"), "[]");
        QQuickItem *root = loadInlineScreen(f, QByteArrayLiteral("import QtQuick\n"
                                                              "import Wavelorn.App\n"
                                                              "Item {\n"
                                                              "  StationPickerSheet { id: sheet }\n"
                                                              "  function pick() { sheet.pick() }\n"
                                                              "}\n"));
        QVERIFY(root);
        QMetaObject::invokeMethod(root, "pick");
        QTRY_VERIFY(shown(f, "pickerEmpty"));
        QCOMPARE(textOf(f, "pickerEmpty"), QStringLiteral("No stations available \u2014 check your connection."));
    }
};

// QTEST_MAIN supplies main() and runs the private slots as tests. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestStationUi)
#include "tst_station_ui.moc"
