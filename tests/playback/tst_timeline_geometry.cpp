/*
 * Pins down the arithmetic of the timeline with worked numbers: the mapping between seconds and
 * pixels, waveform bars, region colours, ruler steps and labels, and the choice of what a press
 * grabs. A TimelineGeometry of start, end and width is the common input of the mapping, the bars,
 * the grabbing and the painted scene. The numeric tests call functions without shared state; the
 * last two paint a TimelineScene into a QImage and check single pixels.
 */
#include "playback/timeline/timeline_gestures.h"
#include "playback/timeline/timeline_painter.h"
#include "playback/timeline/timeline_ruler.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace wavelorn;

namespace {

// Peaks rise evenly from 0 to 1, so entry i is i / (n - 1) and expected means can be worked out by
// hand. n must be at least 2; 1 would divide 0 by 0.
QList<double> ramp(int n)
{
    QList<double> peaks;
    for (int i = 0; i < n; ++i)
        peaks << double(i) / (n - 1);
    return peaks;
}

// The one flag fills both trailing fields; pressGrabs clears hasDragAction by itself to test the
// two apart.
TimelineMarker handleAt(double time, bool draggable = true)
{
    return { time, MarkerStyle::Handle, QColor(Qt::red), draggable, draggable };
}

} // namespace

// Times to pixels, waveform bars, the ruler and what a press takes hold of.
class TestTimelineGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void positionsAndTimesUnderThePointer_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("pointer");
        QTest::addColumn<double>("timeUnder");
        QTest::newRow("plain") << 0.0 << 100.0 << 200.0 << 25.0 << 50.0 << 150.0 << 75.0;
        // x = (t - start) / span * width: (90 - 60) / 60 * 300 = 150. Back again, 30 / 300 * 60 +
        // 60 = 66.
        QTest::newRow("offset start") << 60.0 << 120.0 << 300.0 << 90.0 << 150.0 << 30.0 << 66.0;
        // With start = end the scale uses a span of 1, so 5.5 lands at half the width, yet the
        // time under the pointer is still clamped to the end: 5.8 becomes 5.
        QTest::newRow("span 0 counts as 1") << 5.0 << 5.0 << 100.0 << 5.5 << 50.0 << 80.0 << 5.0;
        QTest::newRow("pointer left of the bar") << 10.0 << 20.0 << 100.0 << 10.0 << 0.0 << -40.0 << 10.0;
        QTest::newRow("pointer right of the bar") << 10.0 << 20.0 << 100.0 << 20.0 << 100.0 << 140.0 << 20.0;
        QTest::newRow("no width") << 0.0 << 10.0 << 0.0 << 5.0 << 0.0 << 3.0 << 0.0;
    }
    void positionsAndTimesUnderThePointer()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, width);
        QFETCH(double, t);
        QFETCH(double, x);
        QFETCH(double, pointer);
        QFETCH(double, timeUnder);
        const TimelineGeometry g { start, end, width };
        QVERIFY(std::isfinite(g.xOf(t)));
        QCOMPARE(g.xOf(t), x);
        QCOMPARE(g.timeAt(pointer), timeUnder);
    }

    void barCountFollowsTheWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("bars");
        // One bar per 3 pixels: 300 / 3 = 100, and 31.5 / 3 = 10.5 is rounded to 11. 6 / 3 = 2 is
        // raised to 8, and 20000 / 3, about 6667, is cut to 4096.
        QTest::newRow("300 wide") << 300.0 << 100;
        QTest::newRow("rounds half up") << 31.5 << 11;
        QTest::newRow("at least 8") << 6.0 << 8;
        QTest::newRow("at most 4096") << 20000.0 << 4096;
    }
    void barCountFollowsTheWidth()
    {
        QFETCH(double, width);
        QFETCH(int, bars);
        QCOMPARE(waveformBarCount(width), bars);
    }

    void manyPeaksPerBarAreAveraged()
    {
        // 900 amplitudes on 300 pixels: 100 bars of exactly 9 entries each.
        const auto peaks = ramp(900);
        const auto bars = waveformBars({ 0, 100, 300 }, 100, peaks, 0, 100);
        QCOMPARE(bars.size(), size_t(100));
        for (int j = 0; j < 100; ++j) {
            // Bar j averages entries 9j to 9j + 8, whose mean index is 9j + 4; the ramp divides by
            // 899. Full amplitude is 86 of the 100 height, and no bar is shorter than 1.5: bar 0
            // comes to 4 / 899 * 86 = 0.38 and is raised.
            const double mean = (9.0 * j + 4.0) / 899.0;
            QVERIFY2(
                std::abs(bars[size_t(j)].length - std::max(mean * 86.0, 1.5)) < 1e-9, qPrintable(QString::number(j)));
            QCOMPARE(bars[size_t(j)].x, (j + 0.5) * 3.0);
        }
    }

    void fewPeaksAreInterpolated_data()
    {
        QTest::addColumn<double>("u0");
        QTest::addColumn<double>("u1");
        QTest::addColumn<double>("amplitude");
        // Ten entries 0, 1/9, ..., 1: the middle of the first bar (0.005) is p = -0.45, which
        // clamps both neighbours to entry 0.
        QTest::newRow("first bar") << 0.0 << 0.01 << 0.0;
        // Middle 0.255 → p = 2.05: entries 2 and 3, 5 % of the way.
        QTest::newRow("inside") << 0.25 << 0.26 << (2.05 / 9.0);
        // The middle 0.995 gives p = 0.995 * 10 - 0.5 = 9.45; the neighbour past the end is
        // clamped to entry 9, so the result is 1.
        QTest::newRow("last bar") << 0.99 << 1.0 << 1.0;
        // One whole entry covered: its mean, no interpolation.
        QTest::newRow("one entry covered") << 0.3 << 0.4 << (3.0 / 9.0);
        QTest::newRow("two entries covered") << 0.3 << 0.5 << (3.5 / 9.0);
    }
    void fewPeaksAreInterpolated()
    {
        QFETCH(double, u0);
        QFETCH(double, u1);
        QFETCH(double, amplitude);
        QVERIFY2(std::abs(waveformAmplitude(ramp(10), u0, u1) - amplitude) < 1e-9,
            qPrintable(QString::number(waveformAmplitude(ramp(10), u0, u1))));
    }

    void peaksCoverTheirOwnSpan()
    {
        // Peaks of 50..100 s on a 0..100 s bar: the first half of the bars takes entry 0.
        const QList<double> peaks { 0.2, 1.0 };
        // Ten bars of 10 s each. Bars 0 to 4 lie before the peaks begin at 50 s and take the first
        // entry instead of staying empty; bar 9, with its middle at 95 s, takes the last.
        const auto bars = waveformBars({ 0, 100, 30 }, 50, peaks, 50, 100);
        QCOMPARE(bars.size(), size_t(10));
        QCOMPARE(bars[0].length, 0.2 * 0.86 * 50);
        QCOMPARE(bars[9].length, 1.0 * 0.86 * 50);
    }

    void barLengthIsClamped_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("length");
        // The amplitude is held within 0..1, then multiplied by 0.86 * 50 = 43, with 1.5 as the
        // least length: 3.0 counts as 1 and gives 43.
        QTest::newRow("half") << 0.5 << 21.5;
        QTest::newRow("silence keeps a dot") << 0.0 << 1.5;
        QTest::newRow("over 1") << 3.0 << 43.0;
        QTest::newRow("negative") << -1.0 << 1.5;
    }
    void barLengthIsClamped()
    {
        QFETCH(double, amplitude);
        QFETCH(double, length);
        QCOMPARE(waveformBarLength(amplitude, 50), length);
    }

    void barColourIsTheFirstRegionContainingItsMiddle()
    {
        const QList<TimelineRegion> regions { { 0, 10, Qt::red }, { 5, 20, Qt::green } };
        QCOMPARE(regionColorAt(regions, 0, Qt::gray), QColor(Qt::red));
        QCOMPARE(regionColorAt(regions, 7, Qt::gray), QColor(Qt::red));
        // Regions include their start and exclude their end: at 10 the red one is over and the
        // green one is left, at 20 neither. At 7 both match and the earlier in the list wins.
        QCOMPARE(regionColorAt(regions, 10, Qt::gray), QColor(Qt::green));
        QCOMPARE(regionColorAt(regions, 20, Qt::gray), QColor(Qt::gray));
    }

    void niceIntervals_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("interval");
        QTest::newRow("600 s on 640") << 600.0 << 640.0 << 60.0;
        // 10 s over the minimum of 2 labels gives a step of 5; in the next row 16 s over the
        // maximum of 16 labels gives 1.
        QTest::newRow("narrow wants 2 labels") << 10.0 << 50.0 << 5.0;
        QTest::newRow("wide wants 16 labels") << 16.0 << 4000.0 << 1.0;
        QTest::newRow("short span") << 1.0 << 640.0 << 0.1;
        QTest::newRow("between steps") << 130.0 << 640.0 << 15.0;
        QTest::newRow("beyond the ladder") << 100000.0 << 640.0 << 3600.0;
    }
    void niceIntervals()
    {
        QFETCH(double, span);
        QFETCH(double, width);
        QFETCH(double, interval);
        QCOMPARE(niceInterval(span, width), interval);
    }

    void tenMinutesOn640PixelsTicks()
    {
        const auto ticks = rulerTicks(0, 600, 640);
        QCOMPARE(ticks.interval, 60.0);
        // 600 / 60 = 10 intervals have 11 ends, both ends of the span included. Minor ticks come
        // every fifth of the interval, 12 s, and are also listed where a major tick stands: 600 /
        // 12 + 1 = 51.
        QCOMPARE(ticks.major.size(), size_t(11));
        for (size_t i = 0; i < ticks.major.size(); ++i)
            QCOMPARE(ticks.major[i].time, 60.0 * double(i));
        QCOMPARE(ticks.minor.size(), size_t(51));
        QCOMPARE(ticks.minor[1].time, 12.0);
        QCOMPARE(ticks.minor[1].x, 12.8);
        QCOMPARE(ticks.minor.back().time, 600.0);
    }

    void ticksStartAtTheFirstMultipleInTheSpan()
    {
        // The second argument is the span, not the end time, so the ticks run to 7 + 1.2 = 8.2.
        // The last one must not be lost to rounding, since 0.2 has no exact binary form.
        const auto ticks = rulerTicks(7, 1.2, 640);
        QCOMPARE(ticks.interval, 0.2);
        QCOMPARE(ticks.major.front().time, 7.0);
        QVERIFY(std::abs(ticks.major.back().time - 8.2) < 1e-9);
        const auto offset = rulerTicks(95, 600, 640);
        // From 95 s on, the first multiple of 60 is 120 and the first multiple of 12 is 96, which
        // is 1 s into the span.
        QCOMPARE(offset.major.front().time, 120.0);
        QCOMPARE(offset.minor.front().time, 96.0);
        QCOMPARE(offset.minor.front().x, 1.0 / 600.0 * 640.0);
    }

    void tickLabels_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("interval");
        QTest::addColumn<QString>("label");
        QTest::newRow("minutes unpadded") << 65.0 << 5.0 << QStringLiteral("1:05");
        QTest::newRow("zero") << 0.0 << 60.0 << QStringLiteral("0:00");
        QTest::newRow("hours") << 3725.0 << 60.0 << QStringLiteral("1:02:05");
        QTest::newRow("tenths") << 5.5 << 0.5 << QStringLiteral("0:05.5");
        QTest::newRow("tenths above a minute") << 61.2 << 0.2 << QStringLiteral("1:01.2");
        // The interval decides on the tenths, not the value: with steps below 1 s a whole 7 still
        // shows .0.
        QTest::newRow("whole below a second's interval") << 7.0 << 0.1 << QStringLiteral("0:07.0");
        // Seconds are rounded before they are split into minutes; cutting them would show 0:59.
        QTest::newRow("floating noise") << 59.99999999 << 1.0 << QStringLiteral("1:00");
    }
    void tickLabels()
    {
        QFETCH(double, seconds);
        QFETCH(double, interval);
        QFETCH(QString, label);
        QCOMPARE(formatTick(seconds, interval), label);
    }

    void labelsStayInsideTheBar_data()
    {
        QTest::addColumn<double>("tickX");
        QTest::addColumn<double>("left");
        // Half of the label width of 20 is taken off the tick's x, then the result is kept between
        // 0 and 640 - 20 = 620.
        QTest::newRow("centred") << 100.0 << 90.0;
        QTest::newRow("left edge") << 0.0 << 0.0;
        QTest::newRow("right edge") << 640.0 << 620.0;
    }
    void labelsStayInsideTheBar()
    {
        QFETCH(double, tickX);
        QFETCH(double, left);
        QCOMPARE(rulerLabelLeft(tickX, 20, 640), left);
    }

    void pressGrabs_data()
    {
        QTest::addColumn<QList<TimelineMarker>>("markers");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("seekable");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("index");
        const int nothing = int(TimelineGrab::Target::Nothing);
        const int marker = int(TimelineGrab::Target::Marker);
        const int background = int(TimelineGrab::Target::Background);
        // 0..100 s on 200 pixels: a handle at 50 s sits at x = 100.
        const QList<TimelineMarker> one { handleAt(50) };
        QTest::newRow("20 away grabs the handle") << one << 120.0 << true << marker << 0;
        QTest::newRow("24 away still grabs") << one << 76.0 << true << marker << 0;
        QTest::newRow("30 away seeks") << one << 130.0 << true << background << -1;
        QTest::newRow("30 away without seek: nothing") << one << 130.0 << false << nothing << -1;
        // The press is exactly on the marker, but unless both flags are set the marker is passed
        // over and the press counts as background.
        QTest::newRow("not draggable: seeks")
            << QList<TimelineMarker> { handleAt(50, false) } << 100.0 << true << background << -1;
        TimelineMarker noAction = handleAt(50);
        noAction.hasDragAction = false;
        QTest::newRow("no drag action: seeks")
            << QList<TimelineMarker> { noAction } << 100.0 << true << background << -1;
        const QList<TimelineMarker> two { handleAt(40), handleAt(60) };
        QTest::newRow("nearest wins") << two << 85.0 << true << marker << 0;
        QTest::newRow("equal distance: the later one") << two << 100.0 << true << marker << 1;
        const QList<TimelineMarker> same { handleAt(50), handleAt(50), handleAt(90) };
        // Without seeking, a handle can still be grabbed. Index 1 is the last of those at x = 100;
        // the one at 90 s sits at x = 180, too far away.
        QTest::newRow("same place: the last of them") << same << 100.0 << false << marker << 1;
    }
    void pressGrabs()
    {
        QFETCH(QList<TimelineMarker>, markers);
        QFETCH(double, x);
        QFETCH(bool, seekable);
        QFETCH(int, target);
        QFETCH(int, index);
        const auto grab = grabAt({ 0, 100, 200 }, markers, x, seekable);
        QCOMPARE(int(grab.target), target);
        QCOMPARE(grab.markerIndex, index);
    }

    void paintsWithoutNaNsOnAnEmptySpan()
    {
        // start = end with a waveform, a ruler, markers and a selection: everything finite.
        TimelineScene scene;
        scene.geometry = { 12, 12, 320 };
        scene.height = 92;
        scene.showRuler = true;
        scene.peaks = ramp(50);
        scene.markers = { handleAt(12), { 12.5, MarkerStyle::Playhead, Qt::blue, true, true } };
        scene.selectionStart = 12;
        scene.selectionEnd = 12.25;
        scene.ink = Qt::black;
        QImage image(320, 92, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintTimeline(painter, scene);
        painter.end();
        // The handle at x = 0 and the playhead at half of the span of 1 s (x = 160) are drawn.
        QCOMPARE(image.pixelColor(0, 5), QColor(Qt::black));
        QCOMPARE(image.pixelColor(160, 20), QColor(Qt::blue));
    }

    void trackRegionsAndHandleKnob()
    {
        TimelineScene scene;
        scene.geometry = { 0, 100, 200 };
        scene.height = 40;
        // No peaks are set, so the region colours a plain track. 50 s is x = 100, and the 6-high
        // track in the middle of a height of 40 contains y = 20 but not y = 10.
        scene.regions = { { 0, 50, Qt::green } };
        scene.markers = { handleAt(50) };
        scene.ink = Qt::black;
        QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintTimeline(painter, scene);
        painter.end();
        QCOMPARE(image.pixelColor(40, 20), QColor(Qt::green)); // region on the track
        QCOMPARE(image.pixelColor(40, 10), QColor(Qt::white)); // the track is 6 high
        QCOMPARE(image.pixelColor(100, 1), QColor(Qt::black)); // handle bar over the full height
        QCOMPARE(image.pixelColor(105, 20), QColor(Qt::red)); // knob filled with the marker colour
        QVERIFY(image.pixelColor(108, 20).value() < 30); // its 2-wide ink rim (antialiased)
    }
};

QTEST_MAIN(TestTimelineGeometry)
#include "tst_timeline_geometry.moc"
