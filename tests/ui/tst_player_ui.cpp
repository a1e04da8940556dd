/*
 * Exercises the player's user interface: formatting and seek arithmetic as plain functions, then
 * the player bar, playing screens, output picker, sleep timer and update overlay as loaded QML.
 * Input goes in through clicks, player calls or events emitted by the scripted engine, and results
 * are read from items, from the notifier's state or from the calls and requests the scripted peers
 * recorded. The engine reports nothing ready until a test emits it, so playback starts with a play
 * call followed by a Ready state. Screens loaded one after another in a test share the fixture's
 * registry, so the player's state carries over between them.
 */
#include "cast/sonos_notifier.h"
#include "config_fixture.h"
#include "koru.h"
#include "scripted_speaker.h"
#include "scripted_ssdp.h"
#include "zone_group_state.h"
#include "playback/audio_notifier.h"
#include "playback/playback_format.h"
#include "playback/player_bridge.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace std::chrono_literals;

namespace {

// Builds a station whose name and stream URL derive from the id: "a" gives "Station a" and a
// loopback URL ending in a.mp3. Pass a URL where the test depends on its form, as the live
// playlist test does.
RadioStation station(const QString &id, const QString &url = {})
{
    RadioStation s;
    s.stationuuid = id;
    s.name = QStringLiteral("Station %1").arg(id);
    s.country = QStringLiteral("Germany");
    s.url = url.isEmpty() ? QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(id) : url;
    return s;
}

// Starts a station and lets the scripted engine report it playing.
void startPlaying(UiFixture &f, const RadioStation &s, std::optional<QList<RadioStation>> context = std::nullopt)
{
    // The play call comes first, so that the Ready state applies to this station. Settling
    // afterwards lets callers check items without waiting.
    f.registry->read(audioPlayerProvider.notifier())->play(s, context);
    f.engine->emitPlayerState(true, ProcessingState::Ready);
    f.ui->settle();
}

} // namespace

// A slot ending in _data supplies rows to the slot of the same name, which runs once for each row.
class TestPlayerUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("icon");
        // The rows sit on the edges: exactly 0 is off, 0.49 is still the low icon, and 0.5 already
        // takes the high one.
        QTest::newRow("0") << 0.0 << QStringLiteral("volume-off");
        QTest::newRow("0.49") << 0.49 << QStringLiteral("volume-down");
        QTest::newRow("0.5") << 0.5 << QStringLiteral("volume-up");
    }
    void formats()
    {
        QFETCH(double, volume);
        QFETCH(QString, icon);
        QCOMPARE(PlaybackFormat::volumeIcon(volume), icon);
        QCOMPARE(PlaybackFormat::speedLabel(1.0), QStringLiteral("1×"));
        QCOMPARE(PlaybackFormat::speedLabel(1.25), QStringLiteral("1.25×"));
        QCOMPARE(PlaybackFormat::skipTooltip(30, false), QStringLiteral("Back 30s"));
        // A station with neither codec nor bitrate set gives an empty line, with no stray
        // separator or unit.
        RadioStation s;
        QCOMPARE(PlaybackFormat::technicalLine(s), QString());
        s.bitrate = 128;
        s.codec = QStringLiteral("MP3");
        QCOMPARE(PlaybackFormat::technicalLine(s), QStringLiteral("MP3 · 128 kbps"));
    }

    void onDemandJumpsStayInsideTheItem_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("target");
        // Positions are in milliseconds and jumps in seconds. 10000 - 30000 would be -20000, so
        // the target is held at 0.
        QTest::newRow("back 30 at 0:10") << qint64(10000) << qint64(3600000) << -30 << qint64(0);
        // 3590000 + 30000 = 3620000 lies past the end, so the target is the duration, 3600000.
        QTest::newRow("forward 30 at 59:50 of 60:00") << qint64(3590000) << qint64(3600000) << 30 << qint64(3600000);
        // A duration of -1 means unknown and must not act as an upper limit: 5000 + 30000 = 35000
        // stands.
        QTest::newRow("forward, duration unknown") << qint64(5000) << qint64(-1) << 30 << qint64(35000);
        // An unknown position counts as 0, not as -1, so the target is 30000 and not 29999.
        QTest::newRow("position unknown") << qint64(-1) << qint64(-1) << 30 << qint64(30000);
    }
    void onDemandJumpsStayInsideTheItem()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(int, seconds);
        QFETCH(qint64, target);
        QCOMPARE(PlayerBridge::seekByTarget(position, duration, seconds), target);
    }

    void playerBarTakesNoSpaceUntilSomethingLoadsThenShowsTheCountry()
    {
        UiFixture f;
        QVERIFY(f.ui->load(QStringLiteral("PlayerBar")));
        QQuickItem *bar = f.ui->root();
        QVERIFY(!bar->isVisible());
        // Being hidden is not enough for the bar to take no space wherever its implicit height is
        // used, so the height must be 0 as well.
        QCOMPARE(bar->implicitHeight(), 0.0);

        startPlaying(f, station(QStringLiteral("a")));
        QVERIFY(bar->isVisible());
        QVERIFY(bar->implicitHeight() > 0);
        QCOMPARE(f.ui->item(QStringLiteral("playerBarTitle"))->property("text").toString(), QStringLiteral("Station a"));
        QCOMPARE(f.ui->item(QStringLiteral("playerBarSubtitle"))->property("text").toString(), QStringLiteral("Germany"));

        // The stream's own title takes the place of the country in the subtitle.
        f.engine->emitIcyTitle(QStringLiteral("Artist - Song"));
        f.ui->settle();
        QCOMPARE(f.ui->item(QStringLiteral("playerBarSubtitle"))->property("text").toString(), QStringLiteral("Artist - Song"));
    }

    void muteGoesToZeroAndBackToAThird()
    {
        UiFixture f;
        QVERIFY(f.ui->load(QStringLiteral("PlayerBar")));
        startPlaying(f, station(QStringLiteral("a")));
        auto *player = f.registry->read(audioPlayerProvider.notifier());
        player->setVolume(0.8);
        f.ui->settle();
        QVERIFY(f.ui->click(QStringLiteral("playerBarMute")));
        QCOMPARE(player->state().volume, 0.0);
        // Unmuting does not restore the 0.8 set above: the second click gives the fixed value
        // 0.33.
        QVERIFY(f.ui->click(QStringLiteral("playerBarMute")));
        QCOMPARE(player->state().volume, 0.33);
    }

    void rewindButtonsNeedTwentySecondsOfWindow()
    {
        UiFixture f;
        startPlaying(f, station(QStringLiteral("h"), QStringLiteral("http://127.0.0.1:9/live.m3u8")));
        // Duration stands for the length of the rewind window here. At 15 seconds the button is
        // shown but disabled, so a listener sees that rewinding exists.
        f.engine->emitDuration(15s);
        f.engine->emitPosition(15s);
        QVERIFY(f.ui->load(QStringLiteral("NowPlayingScreen")));
        QQuickItem *back = f.ui->item(QStringLiteral("dvrBack"));
        QVERIFY(QmlHarness::isShown(back));
        QVERIFY(!back->isEnabled());

        // Exactly 20 seconds is enough, so the limit is inclusive. The position is still 15
        // seconds, and the jump back ends at the start of the window, not before it.
        f.engine->emitDuration(20s);
        f.ui->settle();
        QVERIFY(back->isEnabled());
        QVERIFY(f.ui->click(back));
        QVERIFY(f.engine->calls().contains(QStringLiteral("seek 0")));
    }

    void episodeScreenShowsTheEpisodeAndItsSpeedMenuChanges()
    {
        UiFixture f;
        PodcastEpisode episode;
        episode.episode_id = QStringLiteral("e1");
        episode.title = QStringLiteral("Patient Valley");
        episode.audio_url = QStringLiteral("http://127.0.0.1:9/e1.mp3");
        Podcast show;
        show.show_id = QStringLiteral("s1");
        show.title = QStringLiteral("Quiet Hours");
        auto *player = f.registry->read(audioPlayerProvider.notifier());
        player->playEpisode(episode, show);
        // The engine gets the play call some time after playEpisode returns. Emitting Ready before
        // that would report a state for an item that has not started.
        QTRY_VERIFY(f.engine->calls().contains(QStringLiteral("play")));
        f.engine->emitPlayerState(true, ProcessingState::Ready);

        QVERIFY(f.ui->load(QStringLiteral("PlayerBar")));
        QCOMPARE(f.ui->item(QStringLiteral("playerBarTitle"))->property("text").toString(), QStringLiteral("Patient Valley"));
        QCOMPARE(f.ui->item(QStringLiteral("playerBarSubtitle"))->property("text").toString(), QStringLiteral("Quiet Hours"));

        // Loading another component replaces the root but not the player, so the episode is still
        // there to show.
        QVERIFY(f.ui->load(QStringLiteral("EpisodeNowPlayingScreen")));
        QCOMPARE(f.ui->root()->property("itemTitle").toString(), QStringLiteral("Patient Valley"));
        QCOMPARE(f.ui->root()->property("subtitle").toString(), QStringLiteral("Quiet Hours"));
        // The menu holds every speed, and choosing one changes the player's.
        QVERIFY(f.ui->click(QStringLiteral("speedControl")));
        // A Qt Quick Controls menu is a popup and not a QQuickItem, so it is looked up as a plain
        // object. Its opened property turns true only once the opening transition is over, which
        // is why the test waits before clicking an entry.
        QObject *menu = f.ui->find(QStringLiteral("speedMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Comparing with the list itself keeps this check valid when speeds are added or removed.
        QCOMPARE(menu->property("count").toInt(), int(PlaybackFormat::speeds().size()));
        QVERIFY(f.ui->click(QStringLiteral("speedItem_1.5")));
        QTRY_COMPARE(player->state().speed, 1.5);

        // Nothing loaded: the screen goes.
        player->stop();
        f.ui->settle();
        QVERIFY(!player->state().hasItem());
    }

    void skipButtonsFollowTheContext()
    {
        UiFixture f;
        const RadioStation a = station(QStringLiteral("a"));
        // The context holds just the playing station, so there is no neighbour on either side and
        // both buttons stay disabled.
        startPlaying(f, a, QList<RadioStation>{a});
        QVERIFY(f.ui->load(QStringLiteral("NowPlayingScreen")));
        QVERIFY(!f.ui->item(QStringLiteral("previousStation"))->isEnabled());
        QVERIFY(!f.ui->item(QStringLiteral("nextStation"))->isEnabled());
        // The default URL ends in .mp3, not .m3u8, and the rewind button is hidden rather than
        // disabled.
        QVERIFY(!QmlHarness::isShown(f.ui->item(QStringLiteral("dvrBack"))));
    }

    // The output button opens the picker, which searches at once; a row chooses the output and
    // closes it; the volume bar's chip names the output.
    void theOutputPickerScansAndChooses()
    {
        koru::Koru::forAddress(QStringLiteral("127.0.0.1")).zoneGroupState().clearZoneGroups();
        const QString ip = QStringLiteral("127.0.25.12");
        // The speaker listens and has its zone group ready before the network peer can announce
        // it, because the search may contact it as soon as the announcement arrives.
        ScriptedSpeaker kitchen;
        QVERIFY(kitchen.listen(QHostAddress(ip)));
        kitchen.setZoneGroupState(zoneGroupStatePayload(
            {{QStringLiteral("RINCON_K:1"), QStringLiteral("RINCON_K"), {{QStringLiteral("RINCON_K"), ip, QStringLiteral("Kitchen")}}}}));
        ScriptedSsdp network;
        QVERIFY(network.listen(QHostAddress(QStringLiteral("127.0.25.10"))));
        QVERIFY(network.addAnswer(QHostAddress(ip), ScriptedSsdp::sonosAnswer(ip)));
        SpeakerSearch search;
        // Discovery is sent to the scripted peer instead of the real network. The scan gets an
        // empty interface list, so the kitchen speaker has to be found through its discovery
        // answer.
        search.discover.interfaces = QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
        search.discover.destination = network.address();
        search.discover.destinationPort = network.port();
        search.scan.interfaces = QList<QHostAddress>();

        // The override goes in with the fixture's construction, so the search is already replaced
        // when anything first reads the provider.
        UiFixture f({speakerSearchProvider.overrideWithValue(search)});
        QVERIFY(f.ui->load(QStringLiteral("PlayerBar")));
        startPlaying(f, station(QStringLiteral("a"), QStringLiteral("https://127.0.0.1:9/a.mp3")));
        QVERIFY(f.ui->click(QStringLiteral("outputButton")));
        QTRY_VERIFY(f.ui->item(QStringLiteral("speakerRow_") + ip));
        f.ui->settle();
        QVERIFY(f.ui->item(QStringLiteral("speakerRow_local")));
        QVERIFY(f.ui->click(QStringLiteral("speakerRow_") + ip));
        SonosNotifier *sonos = f.registry->read(sonosProvider.notifier());
        // The target changes with the click itself, so this is checked without waiting. Closing
        // the picker and sending the request to the speaker take longer, hence the QTRY checks
        // below.
        QCOMPARE(sonos->state().activeTarget.name, QStringLiteral("Kitchen"));
        QTRY_VERIFY(f.ui->visibleItems(QStringLiteral("speakerRow_local")).isEmpty());
        QCOMPARE(f.ui->item(QStringLiteral("outputButton"))->property("text").toString(), QStringLiteral("Kitchen"));
        // The station was already playing when the output was chosen, so choosing it must hand the
        // stream over, and do so once.
        QTRY_COMPARE(kitchen.requestsFor(QStringLiteral("SetAVTransportURI")).size(), 1);
        // A speaker plays at its own pace: no speed control.
        QVERIFY(f.ui->load(QStringLiteral("SpeedControl")));
        QVERIFY(!f.ui->root()->property("visible").toBool());
        // Stopping goes through the ordinary player, and must reach the speaker because it is the
        // active output.
        f.registry->read(audioPlayerProvider.notifier())->stopPlayback();
        QTRY_COMPARE(kitchen.requestsFor(QStringLiteral("Stop")).size(), 1);
    }

    // The row once the sheet has slid fully into the window.
    static QQuickItem *sheetRow(UiFixture &f, const QString &name)
    {
        QQuickItem *row = nullptr;
        // Polls for up to 3 seconds and looks the row up anew each time. On a timeout the caller
        // gets the last row found, or null if there was none.
        [[maybe_unused]] const bool shown = QTest::qWaitFor([&]() {
            const QList<QQuickItem *> rows = f.ui->visibleItems(name);
            row = rows.isEmpty() ? nullptr : rows.first();
            // The bottom edge decides, in scene coordinates: a row 48 high at y 700 ends at 748
            // and is still waited for, while at 672 it ends at 720 and passes. A click on a row
            // that is still sliding could miss it.
            return row && row->mapToScene(QPointF(0, row->height())).y() <= 720;
        }, 3000);
        return row;
    }

    // The volume bar's button opens the sheet; its rows set, extend and cancel the timer; the
    // player bar's chip counts down.
    void theSleepTimerControl()
    {
        UiFixture f;
        // Both bars share one page because the timer is set from the volume bar, while its
        // countdown chip is in the player bar.
        QVERIFY(f.ui->loadInline(QByteArrayLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Wavelorn.App\n"
                                                   "ColumnLayout { width: 420; PlayerBar { Layout.fillWidth: true }"
                                                   " VolumeDeviceBar { Layout.fillWidth: true } }")));
        startPlaying(f, station(QStringLiteral("a")));
        auto *player = f.registry->read(audioPlayerProvider.notifier());
        QVERIFY(f.ui->visibleItems(QStringLiteral("sleepTimerChip")).isEmpty());

        QVERIFY(f.ui->click(QStringLiteral("sleepTimerButton")));
        QVERIFY(f.ui->click(sheetRow(f, QStringLiteral("sleepChoice_30"))));
        QVERIFY(player->state().sleepTimerEndsAt);
        // Measured on the fixture's clock, the one f.advance() moves, so the distance can be
        // compared exactly: 1800000 ms.
        QCOMPARE(f.scheduler->clock().now().msecsTo(*player->state().sleepTimerEndsAt), 30 * 60 * 1000);
        QTRY_VERIFY(f.ui->visibleItems(QStringLiteral("sleepChoice_30")).isEmpty());
        QCOMPARE(f.ui->item(QStringLiteral("sleepTimerChipText"))->property("text").toString(), QStringLiteral("30m"));
        QCOMPARE(f.ui->item(QStringLiteral("sleepTimerButton"))->property("text").toString(), QStringLiteral("30m"));

        // 30:00 less 28:05 leaves 1:55, which the chip shows as 115s and not in minutes.
        f.advance(std::chrono::minutes(28) + std::chrono::seconds(5));
        QCOMPARE(f.ui->item(QStringLiteral("sleepTimerChipText"))->property("text").toString(), QStringLiteral("115s"));

        QVERIFY(f.ui->click(QStringLiteral("sleepTimerButton")));
        QVERIFY(f.ui->click(sheetRow(f, QStringLiteral("sleepExtend"))));
        QCOMPARE(f.ui->item(QStringLiteral("sleepTimerChipText"))->property("text").toString(), QStringLiteral("16m"));

        QVERIFY(f.ui->click(QStringLiteral("sleepTimerButton")));
        QCOMPARE(f.ui->item(QStringLiteral("sleepTimerHeading"))->property("text").toString(), QStringLiteral("Sleep in 16m"));
        // A radio station is playing, so the sheet has no choice to stop at the end of an episode.
        QVERIFY(f.ui->visibleItems(QStringLiteral("sleepEndOfEpisode")).isEmpty());
        QVERIFY(f.ui->click(sheetRow(f, QStringLiteral("sleepCancel"))));
        // The state must be clear right after the click, while the chip may take a moment to go.
        QVERIFY(!player->state().sleepTimerEndsAt);
        QTRY_VERIFY(f.ui->visibleItems(QStringLiteral("sleepTimerChip")).isEmpty());
    }

    void theUpdateOverlayGoesAfterCheckAgain()
    {
        UiFixture f;
        // A minimum far above the running version makes the update required, and it is served
        // before the overlay loads.
        serveConfig(f, "{'schemaVersion':1,'version':{'minimum':'99.0','message':'Please update now.'}}");
        QVERIFY(f.ui->load(QStringLiteral("UpdateRequiredOverlay")));
        QCOMPARE(f.ui->item(QStringLiteral("updateRequiredMessage"))->property("text").toString(),
                 QStringLiteral("Please update now."));
        // Only the opening words are compared, so the download address after them can change
        // freely.
        QVERIFY(f.ui->item(QStringLiteral("updateRequiredDownload"))->property("text").toString().startsWith(
            QStringLiteral("Download the latest Wavelorn from ")));
        auto *config = f.registry->read(remoteConfigProvider.notifier());
        QCOMPARE(f.ui->root()->property("visible").toBool(), true);

        auto lowered = ScriptedHttpPeer::Reply::json(200, QByteArrayLiteral("{\"schemaVersion\":1,\"version\":{\"minimum\":\"0.0.1\"}}"));
        lowered.delayMs = 300; // still pending at the second press
        f.service.route("GET", QStringLiteral("/api/config"), lowered);
        // Earlier config requests are dropped, so the count at the end covers the two presses
        // alone.
        f.service.clearRequests();
        QVERIFY(f.ui->click(QStringLiteral("checkAgainButton")));
        // The first answer is held back for 300 ms, so this press falls into a running refresh and
        // must join it: two presses, one request.
        QVERIFY(f.ui->click(QStringLiteral("checkAgainButton")));
        QTRY_VERIFY(!config->isRefreshing());
        f.ui->settle();
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/config")).size(), 1);
        // With the minimum lowered to 0.0.1 no update is called for, which is the state that lets
        // the overlay go.
        QCOMPARE(f.registry->read(updateSeverityProvider), UpdateSeverity::None);
    }
};

QTEST_MAIN(TestPlayerUi)
#include "tst_player_ui.moc"
