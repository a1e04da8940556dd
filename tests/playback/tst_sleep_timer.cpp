/*
 * Checks when the sleep timer fades and stops playback, and what extends, cancels or outlives it.
 * The tests run on virtual time: advance() moves the clock and fires timers on the way, while
 * setting the clock directly stands for a machine that slept, with no timer fired until a resume
 * is announced. The fade touches the engine's volume and not the volume in the player state, so
 * both are compared. Other tests cover the end-of-episode mode and the text for the time left.
 */
#include "playback_fixture.h"
#include "playback/playback_format.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace std::chrono;

namespace {

PodcastEpisode episode()
{
    PodcastEpisode e;
    e.episode_id = QStringLiteral("e1");
    e.show_id = QStringLiteral("show-1");
    e.title = QStringLiteral("Episode");
    e.audio_url = QStringLiteral("http://127.0.0.1:9/audio/e1.mp3");
    e.duration_seconds = 3600;
    return e;
}

// Each test starts with a station playing at volume 0.8. A value below full volume lets a test
// tell the listener's own setting from a plain reset to 1.0.
struct SleepFixture : PlaybackFixture
{
    SleepFixture()
    {
        service.fallback([](const ScriptedHttpPeer::Request &) { return ScriptedHttpPeer::Reply::json(204, QByteArray()); });
        await(notifier->setVolume(0.8));
        startPlaying(station(QStringLiteral("s1"), QStringLiteral("One")));
    }
    // Measures on the virtual clock. Call it only while a timer is set, because the end time is
    // dereferenced without a check.
    qint64 remainingMs() const
    {
        return scheduler->clock().now().msecsTo(*state().sleepTimerEndsAt);
    }
    // Counts the stops since the engine's call list was last cleared.
    int stops() const { return int(engine->calls().count(QStringLiteral("stop"))); }
};

} // namespace

class TestSleepTimer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Full volume until 30 s before the end, half at 15 s, stopped at the end with the
    // listener's volume back on the engine.
    void fadesThenStops()
    {
        SleepFixture f;
        f.notifier->setSleepTimer(minutes(15));
        QCOMPARE(f.remainingMs(), 15 * 60 * 1000);
        // Exactly 30 s remain, so the fade is only about to begin: 0.8 × 30/30 is still 0.8. With
        // 15 s left it is 0.8 × 15/30 = 0.4.
        f.scheduler->advance(minutes(14) + seconds(30));
        QCOMPARE(f.engine->volume(), 0.8);
        f.scheduler->advance(seconds(15));
        QCOMPARE(f.engine->volume(), 0.4);
        // The listener's setting must survive the fade, since it is what the engine gets back at
        // the end.
        QCOMPARE(f.state().volume, 0.8);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        f.scheduler->advance(seconds(15));
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QVERIFY(!f.state().sleepTimerEndsAt);
        QCOMPARE(f.engine->volume(), 0.8);
        QCOMPARE(f.stops(), 1);
    }

    void extendCancelAndEndOfEpisodeFlag()
    {
        SleepFixture f;
        f.notifier->setSleepTimer(minutes(15));
        f.scheduler->advance(minutes(13));
        f.notifier->extendSleepTimer();
        // Extending adds 15 minutes to what is left: 15 - 13 + 15 = 17.
        QCOMPARE(f.remainingMs(), 17 * 60 * 1000);
        // In the fade: cancelling brings the volume back at once.
        f.scheduler->advance(minutes(16) + seconds(50));
        QVERIFY(f.engine->volume() < 0.8);
        f.notifier->cancelSleepTimer();
        QCOMPARE(f.engine->volume(), 0.8);
        QVERIFY(!f.state().sleepTimerEndsAt);
        // Goes well past the cancelled end, where a timer still armed would stop playback.
        f.scheduler->advance(minutes(5));
        QCOMPARE(f.state().status, PlayStatus::Playing);

        f.notifier->setSleepTimer(minutes(30));
        // The end-of-episode mode replaces the running timer, and extending does not bring a timer
        // back. A station has no episode end, so an hour later it still plays.
        f.notifier->setSleepAtEndOfEpisode();
        QVERIFY(!f.state().sleepTimerEndsAt);
        QVERIFY(f.state().sleepAtEndOfEpisode);
        f.notifier->extendSleepTimer();
        QVERIFY(!f.state().sleepTimerEndsAt);
        f.scheduler->advance(hours(1));
        QCOMPARE(f.state().status, PlayStatus::Playing);
    }

    // The machine slept through the end: timers that did not count the sleep are not waited
    // for; waking stops playback at once. Extending a timer whose end passed counts from now.
    void wakingFromSleepCountsFromTheEndTime()
    {
        SleepFixture f;
        f.notifier->setSleepTimer(minutes(15));
        // Moves the clock 5 minutes past the end without firing timers, as advance() would.
        // Extending then gives 15 minutes from now, not 15 - 5 = 10.
        f.scheduler->virtualClock().setNowMs(f.scheduler->clock().nowMs() + 20 * 60 * 1000);
        f.notifier->extendSleepTimer();
        QCOMPARE(f.remainingMs(), 15 * 60 * 1000);

        // One minute past the new end, and still playing: nothing acts until the resume is
        // announced.
        f.scheduler->virtualClock().setNowMs(f.scheduler->clock().nowMs() + 16 * 60 * 1000);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        f.alarmPort->notifyResumed();
        QTRY_COMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.engine->volume(), 0.8);
    }

    void wakingInsideTheFadeFades()
    {
        SleepFixture f;
        f.notifier->setSleepTimer(minutes(15));
        // Wakes 10 s before the end, which is inside the 30 s fade.
        f.scheduler->virtualClock().setNowMs(f.scheduler->clock().nowMs() + (15 * 60 - 10) * 1000);
        f.alarmPort->notifyResumed();
        // Runs what the resume made due without moving the clock.
        f.scheduler->runDue();
        // About 0.8 × 10/30 = 0.267 is expected; the bounds allow half a second either way.
        QVERIFY(f.engine->volume() < 0.8 * 10.5 / 30 && f.engine->volume() > 0.8 * 9.5 / 30);
        f.scheduler->advance(seconds(10));
        QCOMPARE(f.state().status, PlayStatus::Stopped);
    }

    // A fresh start ends the timer: nothing stops what plays next (the speaker's side is in
    // the casting tests).
    void aFreshStartDisarmsTheTimer_data()
    {
        QTest::addColumn<int>("start");
        QTest::newRow("station") << 0;
        QTest::newRow("episode") << 1;
    }
    void aFreshStartDisarmsTheTimer()
    {
        QFETCH(int, start);
        SleepFixture f;
        f.notifier->setSleepTimer(minutes(15));
        f.scheduler->advance(minutes(5));
        if (start == 0) {
            f.startPlaying(station(QStringLiteral("s2"), QStringLiteral("Two")));
        } else {
            f.notifier->playEpisode(episode(), Podcast());
            QTRY_VERIFY(f.engine->calls().contains(QStringLiteral("play")));
            // A new item reports Loading before Ready, so the engine's events follow that order
            // here too.
            f.engine->emitPlayerState(false, ProcessingState::Loading);
            f.engine->emitPlayerState(true, ProcessingState::Ready);
        }
        QVERIFY(!f.state().sleepTimerEndsAt);
        f.engine->clearCalls();
        // Ten minutes were left on the old timer; twenty pass well beyond its end. The volume is
        // checked as well, because a timer still armed would also have faded it.
        f.scheduler->advance(minutes(20));
        QCOMPARE(f.stops(), 0);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QCOMPARE(f.engine->volume(), 0.8);
    }

    // A dropped stream restarted by recovery is the same listening: the timer goes on.
    void recoveryKeepsTheTimer()
    {
        SleepFixture f;
        f.notifier->setSleepTimer(minutes(10));
        f.scheduler->advance(minutes(1));
        f.streamBreaks();
        // Gives recovery two seconds to restart the stream before the engine reports Ready again.
        f.scheduler->advance(seconds(2));
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QVERIFY(f.state().sleepTimerEndsAt);
        // 1 min + 2 s + 9 min lies just past the end set at the start, so a timer restarted by the
        // recovery would not have stopped playback yet.
        f.scheduler->advance(minutes(9));
        QCOMPARE(f.state().status, PlayStatus::Stopped);
    }

    void endOfEpisode_data()
    {
        QTest::addColumn<int>("endsAtSec");
        QTest::addColumn<bool>("stops");
        QTest::newRow("played to the end") << 3595 << true;
        QTest::newRow("broke off five minutes before") << 3300 << false;
    }
    void endOfEpisode()
    {
        QFETCH(int, endsAtSec);
        QFETCH(bool, stops);
        SleepFixture f;
        f.notifier->playEpisode(episode(), Podcast());
        QTRY_VERIFY(f.engine->calls().contains(QStringLiteral("play")));
        f.engine->emitDuration(seconds(3600));
        f.engine->emitPlayerState(false, ProcessingState::Loading);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        f.notifier->setSleepAtEndOfEpisode();
        // The position is reported before the event that ends playback. At 3595 of 3600 s with
        // Completed the episode counts as finished and playback stops; at 3300 s with Idle it
        // broke off, so the player is only Paused and the engine gets no stop.
        f.engine->emitPosition(seconds(endsAtSec));
        f.engine->clearCalls();
        f.engine->emitPlayerState(false, stops ? ProcessingState::Completed : ProcessingState::Idle);
        QTRY_COMPARE(f.state().status, stops ? PlayStatus::Stopped : PlayStatus::Paused);
        QCOMPARE(f.stops(), stops ? 1 : 0);
    }

    void remainingText_data()
    {
        // Values are cut down to the unit shown, not rounded. 119 s still appears in seconds and
        // 120 s as minutes; past the hour, minutes take two digits, so 61 minutes read 1h01. A
        // time already past reads 0s.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5000) << QStringLiteral("0s");
        QTest::newRow("1 min 59 s") << qint64(119'000) << QStringLiteral("119s");
        QTest::newRow("two minutes") << qint64(120'000) << QStringLiteral("2m");
        QTest::newRow("59 min 59 s") << qint64(3'599'000) << QStringLiteral("59m");
        QTest::newRow("61 minutes") << qint64(61 * 60'000) << QStringLiteral("1h01");
        QTest::newRow("2 h 30") << qint64(150 * 60'000) << QStringLiteral("2h30");
    }
    void remainingText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatSleepRemaining(milliseconds(ms)), text);
    }
};

QTEST_GUILESS_MAIN(TestSleepTimer)
#include "tst_sleep_timer.moc"
