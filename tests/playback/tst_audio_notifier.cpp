/*
 * Drives the playback controller through PlaybackFixture, with a scripted engine in place of real
 * audio and virtual time in place of waiting. A test calls the notifier, feeds engine reports in
 * with emitPlayerState, and then compares the published state, the engine's call log, the
 * preferences and the captured crashes. Loads finish or fail within play() unless holdLoads()
 * keeps them pending, so most checks follow directly. Retry and pause periods pass only through
 * scheduler->advance(); the listen counter uses real HTTP and has to be polled.
 */
#include "playback_fixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Fixture = PlaybackFixture;


// Each test function, and each data row, builds its own fixture with a fresh temporary preferences
// file, so no volume, speed or retry count carries over and the order of the tests does not
// matter.
class TestAudioNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithTheDefaultsAndTheSavedSpeed()
    {
        // The speed goes into the preferences before the controller is created. With nothing
        // playing the state still says 1.0, and the stored 1.5 is reported by savedSpeed() alone.
        Fixture f(1.5);
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.state().volume, 0.33);
        QCOMPARE(f.state().speed, 1.0);
        QCOMPARE(f.notifier->savedSpeed(), 1.5);
    }

    void stationPlaysItsResolvedAddressElseItsOwn()
    {
        Fixture f;
        f.startPlaying(station(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("http://h/a"), QStringLiteral("http://h/a-resolved")));
        f.startPlaying(station(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("http://h/b"), QString()));
        // The resolved address wins when there is one; the empty one of station b falls back to
        // its url.
        QCOMPARE(f.engine->sources(), (QList<QUrl>{QUrl(QStringLiteral("http://h/a-resolved")), QUrl(QStringLiteral("http://h/b"))}));
        // Each load is given a limit of 15 s; running over such a limit is what a TimeoutError
        // stands for in the failure test below.
        QCOMPARE(f.engine->lastTimeLimit(), std::optional<Duration>(15s));
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QVERIFY(!f.state().liveSeekable);
        // A listen is counted for each start.
        QTRY_COMPARE(f.service.requests().size(), 2);
        QCOMPARE(f.service.requests().last().path, QStringLiteral("/api/radio/station/b/click"));
    }

    void onlyAnHlsPlaylistIsLiveSeekable_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("seekable");
        // The decision looks at the path alone and ignores case: Index.M3U8 counts, a query after
        // live.m3u8 does no harm, and the .m3u8 at the end of the third address does not count,
        // because there the path is just /relay.
        QTest::newRow("playlist") << QStringLiteral("http://h/live/Index.M3U8") << true;
        QTest::newRow("playlist with a query") << QStringLiteral("http://h/live.m3u8?token=1") << true;
        QTest::newRow("stream whose query names a playlist") << QStringLiteral("http://h/relay?url=http%3A%2F%2Fx%2Fa.m3u8") << false;
        QTest::newRow("plain stream") << QStringLiteral("http://h/stream.mp3") << false;
    }
    void onlyAnHlsPlaylistIsLiveSeekable()
    {
        QFETCH(QString, url);
        QFETCH(bool, seekable);
        Fixture f;
        f.startPlaying(station(QStringLiteral("h"), QStringLiteral("H"), url));
        QCOMPARE(f.state().liveSeekable, seekable);
    }

    void onlyTheNewestOfTwoQuickStartsIsPublished()
    {
        Fixture f;
        // Keeps both loads pending, so that the start of B overtakes A's before either has
        // finished.
        f.engine->holdLoads();
        f.notifier->play(station(QStringLiteral("a"), QStringLiteral("A")));
        f.notifier->play(station(QStringLiteral("b"), QStringLiteral("B")));
        f.engine->resolvePendingLoad();
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("b"));
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QVERIFY(!f.state().errorNotice);
        // After B was published, A never came back.
        bool sawB = false;
        // Reports about A are fine until B first appears; from then on a single one fails the
        // test. Looking at the final state alone would miss a brief return.
        for (const auto &s : f.published) {
            sawB = sawB || (s.station && s.station->stationuuid == QStringLiteral("b"));
            QVERIFY(!(sawB && s.station && s.station->stationuuid == QStringLiteral("a")));
        }
        // count() matches whole entries, so this is the bare play call. The overtaken start must
        // not tell the engine to play as well.
        QCOMPARE(f.engine->calls().count(QStringLiteral("play")), 1);
    }

    void stopDuringAStartWins()
    {
        Fixture f;
        f.engine->holdLoads();
        f.notifier->play(station(QStringLiteral("a"), QStringLiteral("A")));
        // Stops while the load is still pending. Giving up a start this way is no failure, so
        // neither a notice nor a crash report may come of it.
        f.notifier->stop();
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QVERIFY(!f.state().station);
        QVERIFY(!f.engine->calls().contains(QStringLiteral("play")));
        QVERIFY(!f.state().errorNotice);
        QVERIFY(f.crashes->captured.isEmpty());
    }

    void failuresBecomeOneLineForTheListener_data()
    {
        QTest::addColumn<QString>("name");
        // An index into the errors array in the test function, so the two have to keep the same
        // order.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("notice");
        QTest::newRow("time-out") << "Jazz FM" << 0 << "\"Jazz FM\" took too long to respond \u2014 it may be offline.";
        QTest::newRow("unreachable") << "Jazz FM" << 1
                                     << "Couldn't reach \"Jazz FM\" \u2014 the address may be wrong or the station offline.";
        // An HTTP error and a stream that is not audio share one line; only time-outs and network
        // errors have their own.
        QTest::newRow("http status") << "Jazz FM" << 2
                                     << "Couldn't play \"Jazz FM\" \u2014 the stream may be offline or unsupported.";
        QTest::newRow("not audio") << "Jazz FM" << 3
                                   << "Couldn't play \"Jazz FM\" \u2014 the stream may be offline or unsupported.";
        // Without a name the notice says "this stream", with no quotation marks.
        QTest::newRow("no name") << "" << 0 << "this stream took too long to respond \u2014 it may be offline.";
    }
    void failuresBecomeOneLineForTheListener()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, notice);
        Fixture f;
        const std::exception_ptr errors[] = {
            std::make_exception_ptr(TimeoutError(QStringLiteral("load timed out"))),
            std::make_exception_ptr(NetworkError(QStringLiteral("Connection refused"))),
            std::make_exception_ptr(HttpError(404, QStringLiteral("HTTP 404"))),
            std::make_exception_ptr(UnplayableError(QStringLiteral("not audio"))),
        };
        f.engine->failLoads(errors[kind]);
        // The test also fails if this warning never comes. The name goes into the pattern
        // unescaped, so a row whose name has special characters would need escaping. For the empty
        // name the log is expected to keep the gap, not to say "this stream".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Playback failed for ") + name + QStringLiteral(": ")));
        f.notifier->play(station(QStringLiteral("s"), name));
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.state().errorNotice, std::optional<QString>(notice));
        // A failed start is reported once, whereas running out of retries after a drop, tested
        // below, reports nothing.
        QCOMPARE(f.crashes->captured.size(), 1);
    }

    void droppedStreamIsRetriedWithGrowingDelaysThenGivenUp_data()
    {
        QTest::addColumn<bool>("restartsLoad");
        QTest::newRow("station down: restarts fail to load") << false;
        QTest::newRow("restarts load, stream breaks again") << true;
    }
    void droppedStreamIsRetriedWithGrowingDelaysThenGivenUp()
    {
        QFETCH(bool, restartsLoad);
        Fixture f;
        const RadioStation s = station(QStringLiteral("r"), QStringLiteral("Rock"));
        f.startPlaying(s);
        // Set only after the first start has worked, so that the failures hit the restarts and not
        // the start itself.
        if (!restartsLoad)
            f.engine->failLoads(NetworkError(QStringLiteral("Connection refused")));
        QTest::ignoreMessage(QtWarningMsg, "live recovery exhausted for Rock");
        f.streamBreaks();
        // The waits in seconds before each of the six restarts, 52 s in all. They have to match
        // the controller's own series.
        const int delays[] = {2, 3, 5, 8, 13, 21};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(f.state().status, PlayStatus::Loading);
            // The attempt is counted when its wait begins, before the restart itself: right after
            // the first break the count is already 1.
            QCOMPARE(f.notifier->recoveryAttempts(), i + 1);
            const qsizetype loads = f.engine->sources().size();
            // Goes to 1 ms before the restart is due: for the first wait, 1999 ms must bring no
            // load, and the next millisecond exactly one.
            f.scheduler->advance(Duration(delays[i] * 1000 - 1));
            QCOMPARE(f.engine->sources().size(), loads);
            f.scheduler->advance(1ms);
            QCOMPARE(f.engine->sources().size(), loads + 1);
            QCOMPARE(f.engine->sources().last(), QUrl(s.playUrl()));
            // A refused load leads to the next attempt by itself; a load that works needs the
            // stream to break again.
            if (restartsLoad) {
                f.engine->emitPlayerState(false, ProcessingState::Loading);
                f.streamBreaks();
            }
        }
        // The sixth failed restart ends the series with a notice of its own, different from the
        // one for a failed start, and sets the count back to 0.
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.state().errorNotice,
                 std::optional<QString>(QStringLiteral("Playback of \"Rock\" stopped \u2014 the stream may be down.")));
        QCOMPARE(f.notifier->recoveryAttempts(), 0);
        QVERIFY(f.crashes->captured.isEmpty());
        // A later start gets a full series again.
        f.engine->succeedLoads();
        f.startPlaying(s);
        f.streamBreaks();
        QCOMPARE(f.notifier->recoveryAttempts(), 1);
    }

    void twentySecondsOfPlayEarnAFreshSeries()
    {
        Fixture f;
        f.startPlaying(station(QStringLiteral("r"), QStringLiteral("Rock")));
        f.streamBreaks();
        // Passes the first wait, so the station is loaded again and the report on the next line
        // marks it as playing.
        f.scheduler->advance(2s);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QCOMPARE(f.notifier->recoveryAttempts(), 1);
        // 19 s of play is one second short, so the count stays at 1.
        f.scheduler->advance(19s);
        QCOMPARE(f.notifier->recoveryAttempts(), 1);
        // Breaking before 20 s continues the series: the next wait is 3 s.
        f.streamBreaks();
        QCOMPARE(f.notifier->recoveryAttempts(), 2);
        f.scheduler->advance(3s);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        // The full 20 s after the second restart clear the count, and the next break would begin
        // again with the 2 s wait.
        f.scheduler->advance(20s);
        QCOMPARE(f.notifier->recoveryAttempts(), 0);
    }

    void recoveryDoesNotRestartAStationThatWasPausedOrReplaced()
    {
        Fixture f;
        f.startPlaying(station(QStringLiteral("r"), QStringLiteral("Rock")));
        f.streamBreaks();
        // Starts another station while the 2 s wait for the first is still running. The 30 s that
        // follow go well past it and must not bring another load.
        f.startPlaying(station(QStringLiteral("j"), QStringLiteral("Jazz")));
        const int loads = f.engine->sources().size();
        f.scheduler->advance(30s);
        QCOMPARE(f.engine->sources().size(), loads);
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("j"));
    }

    void resumingLiveRadioAfterThirtySecondsReturnsToTheLiveEdge_data()
    {
        QTest::addColumn<int>("pausedMs");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("29 s") << 29'000 << false;
        // One millisecond under the limit still continues the loaded stream; exactly 30'000 ms
        // loads it anew.
        QTest::newRow("29.999 s") << 29'999 << false;
        QTest::newRow("30 s") << 30'000 << true;
        QTest::newRow("10 min") << 600'000 << true;
    }
    void resumingLiveRadioAfterThirtySecondsReturnsToTheLiveEdge()
    {
        QFETCH(int, pausedMs);
        QFETCH(bool, restarts);
        Fixture f;
        f.startPlaying(station(QStringLiteral("r"), QStringLiteral("Rock")));
        f.notifier->pause();
        // The engine has to confirm the pause: ready but not playing is the report that turns the
        // state to Paused.
        f.engine->emitPlayerState(false, ProcessingState::Ready);
        QCOMPARE(f.state().status, PlayStatus::Paused);
        f.scheduler->advance(Duration(pausedMs));
        // Drops the calls of the first start, so that only what resume() asks for is counted.
        f.engine->clearCalls();
        f.notifier->resume();
        // filter() keeps entries that contain the text, so a logged call may carry more than its
        // name. Both cases must still end in a play call.
        QCOMPARE(f.engine->calls().filter(QStringLiteral("setSource")).size(), restarts ? 1 : 0);
        QVERIFY(f.engine->calls().contains(QStringLiteral("play")));
    }

    void volumeAndSpeedAreClamped()
    {
        Fixture f;
        f.notifier->setVolume(1.4);
        QCOMPARE(f.state().volume, 1.0);
        QCOMPARE(f.engine->volume(), 1.0);
        f.notifier->setVolume(-1);
        QCOMPARE(f.state().volume, 0.0);
        f.notifier->setSpeed(0.1);
        QCOMPARE(f.state().speed, 0.25);
        // The clamped value is what gets stored: 0.1 is saved as 0.25, the lower limit. The upper
        // limit is 3.0.
        QCOMPARE(f.preferences->number(QStringLiteral("playbackSpeed")), std::optional<double>(0.25));
        f.notifier->setSpeed(7);
        QCOMPARE(f.state().speed, 3.0);
    }

    void liveRadioKeepsRateOneButRemembersTheSpeed()
    {
        Fixture f;
        f.startPlaying(station(QStringLiteral("r"), QStringLiteral("Rock")));
        f.notifier->setSpeed(1.5);
        // A live stream cannot run ahead of its broadcast, so state and engine stay at 1.0, while
        // the wish for 1.5 goes to savedSpeed() and the preferences.
        QCOMPARE(f.state().speed, 1.0);
        QCOMPARE(f.engine->speed(), 1.0);
        QCOMPARE(f.notifier->savedSpeed(), 1.5);
        QCOMPARE(f.preferences->number(QStringLiteral("playbackSpeed")), std::optional<double>(1.5));
    }

    void newStateKeepsTheVolume()
    {
        Fixture f;
        // Set before anything plays, so the volume has to be carried over both when a station
        // starts and when stop() clears it.
        f.notifier->setVolume(0.8);
        f.startPlaying(station(QStringLiteral("r"), QStringLiteral("Rock")));
        QCOMPARE(f.state().volume, 0.8);
        QCOMPARE(f.engine->volume(), 0.8);
        f.notifier->stop();
        QCOMPARE(f.state().volume, 0.8);
    }

    void clearingANoticeThatIsNotThereChangesNothing()
    {
        Fixture f;
        QSignalSpy changes(f.notifier, &NotifierBase::stateChanged);
        f.notifier->clearErrorNotice();
        f.notifier->clearTakeoverNotice();
        // Clearing nothing must not announce a change, or listeners would be woken for an
        // unchanged state.
        QCOMPARE(changes.count(), 0);
        f.engine->failLoads(UnplayableError(QStringLiteral("x")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Playback failed")));
        f.notifier->play(station(QStringLiteral("a"), QStringLiteral("A")));
        QVERIFY(f.state().errorNotice);
        f.notifier->clearErrorNotice();
        QVERIFY(!f.state().errorNotice);
    }

    void previousStationsTitleIsNotShownAfterASwitch()
    {
        Fixture f;
        f.startPlaying(station(QStringLiteral("a"), QStringLiteral("A")));
        f.engine->emitIcyTitle(QStringLiteral("Old Band - Old Song"));
        QCOMPARE(f.state().streamTitle, std::optional<QString>(QStringLiteral("Old Band - Old Song")));
        f.startPlaying(station(QStringLiteral("b"), QStringLiteral("B")));
        // Checked before B has sent any title, so it is the switch itself that removes the old
        // one.
        QVERIFY(!f.state().streamTitle);
        f.engine->emitIcyTitle(QString());
        // An empty title counts as none; the state holds no value, not an empty text.
        QVERIFY(!f.state().streamTitle);
        f.engine->emitIcyTitle(QStringLiteral("New Band - New Song"));
        QCOMPARE(f.state().streamTitle, std::optional<QString>(QStringLiteral("New Band - New Song")));
    }

    // The stream announces its current title at once when it starts again; it is this start's.
    void theSameStationStartedAgainShowsItsTitle_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop and play") << "stop";
        QTest::newRow("tap while playing") << "tap";
        QTest::newRow("resume after a long pause") << "resume";
        QTest::newRow("announced while loading") << "loading";
    }
    void theSameStationStartedAgainShowsItsTitle()
    {
        QFETCH(QString, how);
        Fixture f;
        const RadioStation a = station(QStringLiteral("a"), QStringLiteral("A"));
        const QString title = QStringLiteral("Band - Song");
        f.startPlaying(a);
        f.engine->emitIcyTitle(title);
        if (how == QLatin1String("stop")) {
            f.notifier->stop();
            f.startPlaying(a);
        } else if (how == QLatin1String("tap")) {
            f.startPlaying(a);
        } else if (how == QLatin1String("resume")) {
            f.notifier->pause();
            f.engine->emitPlayerState(false, ProcessingState::Ready);
            // One second over the 30 s limit, so resume() loads the station again and does not
            // just continue it.
            f.scheduler->advance(31s);
            f.notifier->resume();
            f.engine->emitPlayerState(true, ProcessingState::Ready);
        } else {
            f.engine->holdLoads();
            f.notifier->play(a);
            // The title arrives before the load has finished, and completing the load must not
            // wipe it.
            f.engine->emitIcyTitle(title);
            f.engine->resolvePendingLoad();
            f.engine->emitPlayerState(true, ProcessingState::Ready);
        }
        // Two sources show that each way really started the station a second time.
        QCOMPARE(f.engine->sources().size(), 2);
        // In the loading case the title has already been sent and is not repeated, so it must have
        // survived until here.
        if (how != QLatin1String("loading"))
            f.engine->emitIcyTitle(title);
        QCOMPARE(f.state().streamTitle, std::optional<QString>(title));
    }

    // The play buttons call resume(): after a failed start or exhausted recovery that must start
    // the station again, with its context.
    void resumeStartsAStationThatIsNoLongerLoaded()
    {
        Fixture f;
        const QList<RadioStation> list{station(QStringLiteral("1"), QStringLiteral("One")),
                                       station(QStringLiteral("2"), QStringLiteral("Two"))};
        f.engine->failLoads(NetworkError(QStringLiteral("Connection refused")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Playback failed")));
        f.notifier->play(list[0], list);
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        // The station stays in the state after a failed start; resume() needs it to know what to
        // start.
        QVERIFY(f.state().station);
        f.engine->succeedLoads();
        f.notifier->resume();
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QCOMPARE(f.engine->sources().size(), 2);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("1"));
        // Skipping is possible only if the list passed to play() was kept along with the station.
        QVERIFY(f.notifier->canSkipNext());
    }

    // An engine is ready (prerolled) before it is told to play: that is not a pause.
    void loadingNeverShowsAsPaused()
    {
        Fixture f;
        f.engine->holdLoads();
        f.notifier->play(station(QStringLiteral("a"), QStringLiteral("A")));
        f.engine->emitPlayerState(false, ProcessingState::Loading);
        // The same report that means a pause for a playing station; here it comes while the load
        // is still pending.
        f.engine->emitPlayerState(false, ProcessingState::Ready);
        f.engine->resolvePendingLoad();
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        // Goes through everything published, because a brief Paused would no longer show in the
        // final state.
        for (const PlayerState &s : f.published)
            QVERIFY(s.status != PlayStatus::Paused);
    }

    void skipsThroughTheContext()
    {
        Fixture f;
        const QList<RadioStation> list{station(QStringLiteral("1"), QStringLiteral("One")),
                                       station(QStringLiteral("2"), QStringLiteral("Two")),
                                       station(QStringLiteral("3"), QStringLiteral("Three"))};
        // Starts in the middle, so there is a neighbour on either side.
        f.startPlaying(list[1], list);
        QVERIFY(f.notifier->canSkipNext() && f.notifier->canSkipPrevious());
        f.notifier->skipToNext();
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("3"));
        // After the last comes the first again.
        QVERIFY(f.notifier->canSkipNext());
        f.notifier->skipToNext();
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("1"));
        // Wraps backwards too: before the first station comes the last.
        f.notifier->skipToPrevious();
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("3"));
        // A context that does not hold the station is dropped.
        f.startPlaying(station(QStringLiteral("x"), QStringLiteral("X")), list);
        QVERIFY(!f.notifier->canSkip());
    }

    void playsWhatAnotherDeviceReported_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("plays");
        QTest::newRow("radio") << QByteArray(R"({"item":{"type":"radio","station":{"stationuuid":"r1","name":"R","url":"http:\/\/h\/r"}}})")
                               << "r1";
        // Each row from here on is unusable in its own way and must load nothing; an empty "plays"
        // stands for that.
        QTest::newRow("no item") << QByteArray(R"({"other":1})") << "";
        QTest::newRow("item not an object") << QByteArray(R"({"item":"radio"})") << "";
        QTest::newRow("unknown type") << QByteArray(R"({"item":{"type":"tv"}})") << "";
        QTest::newRow("broken station") << QByteArray(R"({"item":{"type":"radio","station":{"name":5}}})") << "";
    }
    void playsWhatAnotherDeviceReported()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, plays);
        Fixture f;
        f.notifier->playFromNowPlaying(QJsonDocument::fromJson(payload).object());
        // When nothing should play, the check is on the engine, since there is no station to
        // compare.
        if (plays.isEmpty())
            QVERIFY(f.engine->sources().isEmpty());
        else
            QCOMPARE(f.state().station->stationuuid, plays);
    }
};

// Creates only a QCoreApplication: the HTTP peer gets its event loop, and no display is needed.
QTEST_GUILESS_MAIN(TestAudioNotifier)
#include "tst_audio_notifier.moc"
