/*
 * Checks a playhead that moves smoothly between the player's position reports, and the texts that
 * show times as clocks. PlayheadInterpolator reads the time through a source passed to it, here
 * FakeTime, so a test moves the clock by hand instead of waiting. A report while playing can set
 * an anchor, display() adds the time elapsed since then, and pausing drops the anchor. The usual
 * order is therefore setPlaying, report, advance the time, display.
 */
#include "playback/timeline/playhead_interpolator.h"
#include "playback/timeline/time_format.h"

#include <QTest>

#include <limits>

using namespace wavelorn;

namespace {

// A monotonic time source the test moves by hand.
struct FakeTime {
    qint64 now = 1'000'000;
    // The lambda keeps a pointer to this object, so a FakeTime must outlive its interpolator and
    // stay where it is; the tests declare it first.
    PlayheadInterpolator::TimeSource source()
    {
        return [this] { return now; };
    }
};

} // namespace

// The smooth playhead and the clock texts.
class TestTimelinePlayhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extrapolatesFromTheFirstReport()
    {
        FakeTime time;
        PlayheadInterpolator playhead(time.source());
        playhead.setPlaying(true);
        QCOMPARE(playhead.display(), std::nullopt);
        playhead.report(10'000);
        QCOMPARE(playhead.display(), 10'000);
        time.now += 400;
        QCOMPARE(playhead.display(), 10'400);
        // The new speed applies to the whole 400 ms since the anchor, not only from now on: 10'000
        // + 400 * 1.5 = 10'600.
        playhead.setSpeed(1.5);
        QCOMPARE(playhead.display(), 10'600);
    }

    void extrapolationStopsAfterOneAndAHalfSeconds()
    {
        FakeTime time;
        PlayheadInterpolator playhead(time.source());
        playhead.setPlaying(true);
        playhead.report(0);
        time.now += 5'000;
        // The cap is on elapsed time, before the speed is applied: 5'000 counts as 1'500, and at
        // speed 2 that gives 3'000.
        QCOMPARE(playhead.display(), 1'500);
        playhead.setSpeed(2);
        QCOMPARE(playhead.display(), 3'000);
    }

    void reportsAgainstThePlayhead_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("reportMs");
        QTest::addColumn<qint64>("shownMs");
        // Anchored at 10 s; 500 ms later the playhead shows 10.5 s.
        QTest::newRow("0.3 s behind is ignored") << qint64(500) << qint64(10'200) << qint64(10'500);
        // 10'500 - 9'501 = 999 ms behind is still ignored, while 9'500 is the full 1'000 behind
        // and is taken. Small steps back are hidden so that the playhead does not jitter; a report
        // level with it or ahead is taken at once.
        QTest::newRow("just under 1 s behind is ignored") << qint64(500) << qint64(9'501) << qint64(10'500);
        QTest::newRow("1.2 s behind jumps back") << qint64(500) << qint64(9'300) << qint64(9'300);
        QTest::newRow("exactly 1 s behind jumps back") << qint64(500) << qint64(9'500) << qint64(9'500);
        QTest::newRow("ahead re-anchors") << qint64(500) << qint64(10'800) << qint64(10'800);
        QTest::newRow("equal re-anchors") << qint64(500) << qint64(10'500) << qint64(10'500);
        QTest::newRow("a seek forward") << qint64(500) << qint64(60'000) << qint64(60'000);
    }
    void reportsAgainstThePlayhead()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, reportMs);
        QFETCH(qint64, shownMs);
        FakeTime time;
        PlayheadInterpolator playhead(time.source());
        playhead.setPlaying(true);
        playhead.report(10'000);
        time.now += elapsedMs;
        playhead.report(reportMs);
        QCOMPARE(playhead.display(), shownMs);
    }

    void anIgnoredReportKeepsTheOldAnchor()
    {
        FakeTime time;
        PlayheadInterpolator playhead(time.source());
        playhead.setPlaying(true);
        playhead.report(10'000);
        time.now += 500;
        playhead.report(10'200);
        time.now += 300;
        // 10'000 + 800; had the report of 10'200 become the anchor, this would be 10'500.
        QCOMPARE(playhead.display(), 10'800);
        // The same report again is no news.
        time.now += 100;
        playhead.report(10'200);
        QCOMPARE(playhead.display(), 10'900);
    }

    void pausedShowsTheReport()
    {
        FakeTime time;
        PlayheadInterpolator playhead(time.source());
        playhead.setPlaying(true);
        playhead.report(10'000);
        time.now += 700;
        playhead.setPlaying(false);
        QVERIFY(!playhead.hasAnchor());
        // Pausing falls back to the last report, not to the extrapolated 10'700; while paused,
        // passing time changes nothing.
        QCOMPARE(playhead.display(), 10'000);
        playhead.report(10'650);
        time.now += 700;
        QCOMPARE(playhead.display(), 10'650);
        // Playing again: the report is shown until a new one anchors.
        playhead.setPlaying(true);
        QCOMPARE(playhead.display(), 10'650);
        playhead.report(10'700);
        time.now += 100;
        QCOMPARE(playhead.display(), 10'800);
    }

    void unknownPositionShowsNothing()
    {
        FakeTime time;
        PlayheadInterpolator playhead(time.source());
        playhead.setPlaying(true);
        playhead.report(5'000);
        playhead.report(std::nullopt);
        QCOMPARE(playhead.display(), std::nullopt);
        playhead.report(2'000);
        QCOMPARE(playhead.display(), 2'000);
    }

    void clocks_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("clock");
        QTest::newRow("1 h 2 min 5 s") << qint64(3'725'000) << QStringLiteral("1:02:05");
        QTest::newRow("65 s") << qint64(65'000) << QStringLiteral("1:05");
        QTest::newRow("parts of a second are cut") << qint64(65'999) << QStringLiteral("1:05");
        QTest::newRow("one hour") << qint64(3'600'000) << QStringLiteral("1:00:00");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0:00");
        QTest::newRow("negative clamps to 0") << qint64(-5'000) << QStringLiteral("0:00");
        // 2^31 s = 596523 h 14 min 8 s.
        QTest::newRow("clamped at 2^31 s") << (qint64(1) << 31) * 1000 + 5'000 << QStringLiteral("596523:14:08");
        // The clamp has to hold for the largest qint64 too, without overflowing on the way, and
        // ends at the same text.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("596523:14:08");
    }
    void clocks()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, clock);
        QCOMPARE(formatClock(ms), clock);
    }

    void clocksWithTenths_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("clock");
        // Tenths are rounded, unlike the whole-second clock, which cuts: 65.27 becomes 65.3.
        QTest::newRow("65.27 s") << qint64(65'270) << QStringLiteral("1:05.3");
        // Rounding comes before the split into minutes; otherwise 59.96 would show as 0:60.0.
        QTest::newRow("rounded up into the next minute") << qint64(59'960) << QStringLiteral("1:00.0");
        // 3725 s is 62 * 60 + 5; this format has no hours.
        QTest::newRow("total minutes past an hour") << qint64(3'725'000) << QStringLiteral("62:05.0");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0:00.0");
    }
    void clocksWithTenths()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, clock);
        QCOMPARE(formatClockTenths(ms), clock);
    }

    void unknownTimesShowDashes()
    {
        // A negative time means unknown here, while formatClock turns it into 0:00. The second
        // argument asks for tenths and makes no difference to the dashes.
        QCOMPARE(TimeFormat::clock(-1), QStringLiteral("--:--"));
        QCOMPARE(TimeFormat::clock(-1, true), QStringLiteral("--:--"));
        QCOMPARE(TimeFormat::clock(65'270, true), QStringLiteral("1:05.3"));
        QCOMPARE(TimeFormat::clock(65'270), QStringLiteral("1:05"));
    }
};

QTEST_MAIN(TestTimelinePlayhead)
#include "tst_timeline_playhead.moc"
