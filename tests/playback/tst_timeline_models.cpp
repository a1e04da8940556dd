/*
 * Covers the state behind three timeline bars: the live rewind strip, the scrub bar and the trim
 * bar. For the strip, dvrStripFor turns plain DvrInputs into a DvrStrip, which places the handle
 * and converts a drag back into a seek; DvrStripModel takes the same inputs through setters and
 * answers a release with a signal for the speaker or the local player. The models hand out regions
 * and markers as lists of variant maps, which the tests read by key.
 */
#include "playback/timeline/dvr_strip_model.h"
#include "playback/timeline/scrub_bar_model.h"
#include "playback/timeline/trim_range_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;

// Lets DvrInputs be a column of test data; the macro has to stand at global scope, outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(wavelorn::DvrInputs)

namespace {

DvrInputs speaker(int backSec, int windowSec)
{
    DvrInputs in;
    in.sonosDvrActive = true;
    in.sonosDvrBackSec = backSec;
    in.sonosDvrWindowSec = windowSec;
    return in;
}

DvrInputs localHls(qint64 positionMs, qint64 durationMs, bool dvrAvailable = true)
{
    DvrInputs in;
    in.liveSeekable = true;
    in.liveDvrAvailable = dvrAvailable;
    in.positionMs = positionMs;
    in.durationMs = durationMs;
    return in;
}

// Writes the unused fields too, so going from local to speaker inputs clears the earlier source.
// The model passes through mixed inputs on the way, so check it only after the last setter.
void setInputs(DvrStripModel &model, const DvrInputs &in)
{
    model.setSonosDvrActive(in.sonosDvrActive);
    model.setSonosDvrBackSec(in.sonosDvrBackSec);
    model.setSonosDvrWindowSec(in.sonosDvrWindowSec);
    model.setLiveSeekable(in.liveSeekable);
    model.setLiveDvrAvailable(in.liveDvrAvailable);
    model.setPositionMs(in.positionMs);
    model.setDurationMs(in.durationMs);
}

// A missing marker or key gives 0 rather than an assert, so a comparison with a nonzero time
// simply fails.
double markerTime(const QVariantList &markers, int index)
{
    return markers.value(index).toMap().value(QStringLiteral("time")).toDouble();
}

} // namespace

// The strip, scrub-bar and trim-bar models behind the timeline's screens.
class TestTimelineModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void liveRewindStrip_data()
    {
        QTest::addColumn<DvrInputs>("inputs");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("inert");
        QTest::addColumn<double>("behind");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("handle");
        const int none = int(DvrStrip::Source::None);
        const int spk = int(DvrStrip::Source::Speaker);
        const int hls = int(DvrStrip::Source::LocalHls);
        QTest::newRow("nothing seekable: no strip") << DvrInputs {} << none << true << 0.0 << 0.0 << 600.0;
        // The strip runs from 0 to 600 with live at 600. 118 - 18 = 100 s behind, the window is
        // 318 - 18 = 300, and the handle stands at 600 - 100 = 500.
        QTest::newRow("speaker: 18 s of lead taken off")
            << speaker(118, 318) << spk << false << 100.0 << 300.0 << 500.0;
        // 25 - 18 = 7 s behind counts as live. In the next row 10 - 18 is negative, and both
        // values stop at 0.
        QTest::newRow("speaker near live is live") << speaker(25, 318) << spk << false << 0.0 << 300.0 << 600.0;
        QTest::newRow("speaker inside its lead") << speaker(10, 10) << spk << false << 0.0 << 0.0 << 600.0;
        // The time behind is not cut to the window, 300 - 18 = 282, but the handle is: it stops at
        // the window's start, 600 - 100 = 500.
        QTest::newRow("speaker behind beyond its window")
            << speaker(300, 118) << spk << false << 282.0 << 100.0 << 500.0;
        // Both times lose their fractions before the subtraction: 300 - 120 = 180, where 300.9 -
        // 120.4 would give 180.5.
        QTest::newRow("hls: whole seconds") << localHls(120'400, 300'900) << hls << false << 180.0 << 300.0 << 420.0;
        QTest::newRow("hls 7 s behind is live") << localHls(293'000, 300'000) << hls << false << 0.0 << 300.0 << 600.0;
        QTest::newRow("hls 8 s behind") << localHls(292'000, 300'000) << hls << false << 8.0 << 300.0 << 592.0;
        // The window is capped at the strip's 600 s, and the 900 s behind with it, so the handle
        // stands at the left end.
        QTest::newRow("hls window beyond the span")
            << localHls(100'000, 1'000'000) << hls << false << 600.0 << 600.0 << 0.0;
        // A position of -1 counts as 0, which is 240 s behind in a window of 240.
        QTest::newRow("hls position unknown: window start")
            << localHls(-1, 240'000) << hls << false << 240.0 << 240.0 << 360.0;
        QTest::newRow("hls without rewind yet is inert")
            << localHls(15'000, 15'000, false) << hls << true << 0.0 << 0.0 << 600.0;
    }
    void liveRewindStrip()
    {
        QFETCH(DvrInputs, inputs);
        QFETCH(int, source);
        QFETCH(bool, inert);
        QFETCH(double, behind);
        QFETCH(double, window);
        QFETCH(double, handle);
        const auto strip = dvrStripFor(inputs);
        QCOMPARE(int(strip.source), source);
        QCOMPARE(strip.inert, inert);
        QCOMPARE(strip.shownBehind, behind);
        QCOMPARE(strip.shownWindow, window);
        QCOMPARE(strip.regionStart(), 600 - window);
        QCOMPARE(strip.handleTime(), handle);
    }

    void draggingTheStripSeeks_data()
    {
        QTest::addColumn<DvrInputs>("inputs");
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("behind");
        QTest::addColumn<int>("source");
        QTest::addColumn<qint64>("seek");
        const int spk = int(DvrStrip::Source::Speaker);
        const int hls = int(DvrStrip::Source::LocalHls);
        const auto hls300 = localHls(300'000, 300'000);
        // 600 - 420.4 = 179.6 is rounded to 180 behind; 300 - 180 = 120 s is then sent in
        // milliseconds.
        QTest::newRow("hls: position counted from the window start")
            << hls300 << 420.4 << 180 << hls << qint64(120'000);
        QTest::newRow("hls: rounded to whole seconds") << hls300 << 589.5 << 11 << hls << qint64(289'000);
        QTest::newRow("hls: to live") << hls300 << 600.0 << 0 << hls << qint64(300'000);
        QTest::newRow("hls: not before the window") << hls300 << 100.0 << 300 << hls << qint64(0);
        // The seek counts from the whole 300 s, so the farthest drag asks for 0 and not for 400
        // ms.
        QTest::newRow("hls: window of a fraction") << localHls(0, 300'400) << 0.0 << 300 << hls << qint64(0);
        // A speaker request is in seconds behind live, not a position: 600 - 500 = 100, plus the
        // lead of 18, is 118. That is why going live still asks for 18.
        QTest::newRow("speaker: lead added back") << speaker(18, 318) << 500.0 << 100 << spk << qint64(118);
        QTest::newRow("speaker: to live") << speaker(118, 318) << 600.0 << 0 << spk << qint64(18);
    }
    void draggingTheStripSeeks()
    {
        QFETCH(DvrInputs, inputs);
        QFETCH(double, v);
        QFETCH(int, behind);
        QFETCH(int, source);
        QFETCH(qint64, seek);
        const auto strip = dvrStripFor(inputs);
        QCOMPARE(strip.behindForDrag(v), behind);
        const auto request = strip.seekFor(behind);
        QCOMPARE(int(request.source), source);
        QCOMPARE(request.value, seek);
    }

    void stripModelFollowsTheFingerAndSeeksOnRelease()
    {
        DvrStripModel model;
        // 50 s behind in a 300 s window: the region starts at 300 and the handle stands at 550.
        setInputs(model, localHls(250'000, 300'000));
        model.setAccentColor(Qt::red);
        QVERIFY(model.available());
        QCOMPARE(model.regions().size(), 1);
        QCOMPARE(model.regions()[0].toMap().value(QStringLiteral("start")).toDouble(), 300.0);
        QCOMPARE(model.regions()[0].toMap().value(QStringLiteral("color")).value<QColor>(), QColor(Qt::red));
        QCOMPARE(markerTime(model.markers(), 0), 550.0);

        QSignalSpy local(&model, &DvrStripModel::localSeekRequested);
        QSignalSpy sonos(&model, &DvrStripModel::sonosSeekRequested);
        model.dragTo(450);
        QCOMPARE(markerTime(model.markers(), 0), 450.0);
        // The player's next report does not pull the handle back while it is held.
        model.setPositionMs(251'000);
        QCOMPARE(markerTime(model.markers(), 0), 450.0);
        // Not left of the window.
        model.dragTo(100);
        QCOMPARE(markerTime(model.markers(), 0), 300.0);
        QCOMPARE(local.count(), 0);

        // Release sends the seek: 150 s behind is position 300 - 150 = 150 s. It also lets go of
        // the handle, which then shows the 251 s reported meanwhile: 600 - 49 = 551.
        model.seekTo(450);
        QCOMPARE(local.count(), 1);
        QCOMPARE(local[0][0].toLongLong(), 150'000);
        QCOMPARE(sonos.count(), 0);
        QCOMPARE(markerTime(model.markers(), 0), 551.0);

        // seekTo works here without a dragTo before it; 50 s behind plus the lead of 18 asks for
        // 68, and the local count stays at 1.
        setInputs(model, speaker(118, 318));
        model.seekTo(550);
        QCOMPARE(sonos.count(), 1);
        QCOMPARE(sonos[0][0].toInt(), 68);
        QCOMPARE(local.count(), 1);
    }

    void inertStripIsGreyAndIgnoresDrags()
    {
        DvrStripModel model;
        model.setDividerColor(Qt::gray);
        QVERIFY(!model.available());
        QVERIFY(model.regions().isEmpty());
        // Inert still means available: the strip shows one region over its full 600 s, without a
        // handle, and neither drag nor release asks for a seek.
        setInputs(model, localHls(10'000, 15'000, false));
        QVERIFY(model.available());
        QVERIFY(model.inert());
        const auto region = model.regions().value(0).toMap();
        QCOMPARE(region.value(QStringLiteral("start")).toDouble(), 0.0);
        QCOMPARE(region.value(QStringLiteral("end")).toDouble(), 600.0);
        QCOMPARE(region.value(QStringLiteral("color")).value<QColor>(), QColor(Qt::gray));
        QVERIFY(model.markers().isEmpty());
        QSignalSpy local(&model, &DvrStripModel::localSeekRequested);
        model.dragTo(300);
        model.seekTo(300);
        QCOMPARE(local.count(), 0);
    }

    void scrubBar_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("labelMs");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("playhead");
        QTest::addColumn<bool>("seekable");
        // Without a positive duration the bar ends at 1 s instead of 0, so that it keeps a span;
        // the playhead stays at 0 while the label still shows the position.
        QTest::newRow("unknown duration") << qint64(5'000) << qint64(-1) << qint64(5'000) << 1.0 << 0.0 << false;
        QTest::newRow("zero duration") << qint64(0) << qint64(0) << qint64(0) << 1.0 << 0.0 << false;
        QTest::newRow("one millisecond") << qint64(0) << qint64(1) << qint64(0) << 0.001 << 0.0 << true;
        QTest::newRow("unknown position") << qint64(-1) << qint64(60'000) << qint64(0) << 60.0 << 0.0 << true;
        QTest::newRow("inside") << qint64(12'500) << qint64(60'000) << qint64(12'500) << 60.0 << 12.5 << true;
        // Only the playhead stops at the end; the label keeps the reported 61 s.
        QTest::newRow("past the end") << qint64(61'000) << qint64(60'000) << qint64(61'000) << 60.0 << 60.0 << true;
    }
    void scrubBar()
    {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, labelMs);
        QFETCH(double, end);
        QFETCH(double, playhead);
        QFETCH(bool, seekable);
        ScrubBarModel model;
        model.setPositionMs(positionMs);
        model.setPlayheadMs(positionMs);
        model.setDurationMs(durationMs);
        QCOMPARE(model.positionLabelMs(), labelMs);
        QCOMPARE(model.end(), end);
        QCOMPARE(model.playheadSec(), playhead);
        QCOMPARE(model.seekable(), seekable);
        const auto region = model.regions().value(0).toMap();
        QCOMPARE(region.value(QStringLiteral("start")).toDouble(), 0.0);
        QCOMPARE(region.value(QStringLiteral("end")).toDouble(), playhead);
        const auto handle = model.markers().value(0).toMap();
        QCOMPARE(handle.value(QStringLiteral("time")).toDouble(), playhead);
        QCOMPARE(handle.value(QStringLiteral("style")).toString(), QStringLiteral("handle"));
        QCOMPARE(handle.value(QStringLiteral("draggable")).toBool(), false);
    }

    void scrubSeeksToWholeMilliseconds()
    {
        // Seconds times 1000, rounded to the nearest: 12345.6 becomes 12346 and 0.4 becomes 0.
        QCOMPARE(ScrubBarModel::seekPositionMs(12.3456), qint64(12'346));
        QCOMPARE(ScrubBarModel::seekPositionMs(0.0004), qint64(0));
    }

    void trimBarMarkersAndClamps()
    {
        TrimRangeModel model;
        model.setTotalLength(100);
        model.setTrimStart(20);
        model.setTrimEnd(80);
        QCOMPARE(model.end(), 100.0);
        QCOMPARE(model.markers().size(), 2);
        QCOMPARE(model.regions().size(), 3);
        QCOMPARE(model.regions()[0].toMap().value(QStringLiteral("color")).value<QColor>().alpha(), 70);
        QCOMPARE(model.regions()[2].toMap().value(QStringLiteral("color")).value<QColor>().alpha(), 255);

        QSignalSpy trim(&model, &TrimRangeModel::trimChangeRequested);
        QSignalSpy scrub(&model, &TrimRangeModel::scrubbed);
        QSignalSpy scrubEnd(&model, &TrimRangeModel::scrubEnded);
        // A drag only asks: the model keeps 20 and 80 as they were set. So the second request
        // pairs with the old start, (20, 20), though the first asked for 80.
        model.drag(0, 90); // start handle cannot pass the end
        model.drag(1, 10); // end handle cannot pass the start
        model.drag(1, 95);
        QCOMPARE(trim.count(), 3);
        QCOMPARE(trim[0], (QVariantList { 80.0, 80.0 }));
        QCOMPARE(trim[1], (QVariantList { 20.0, 20.0 }));
        QCOMPARE(trim[2], (QVariantList { 20.0, 95.0 }));
        model.release(0, 90);
        QCOMPARE(scrubEnd.count(), 0);

        // With a playhead it comes first; the handles move one down.
        model.setPosition(40);
        QCOMPARE(model.markers().size(), 3);
        QCOMPARE(model.markers()[0].toMap().value(QStringLiteral("style")).toString(), QStringLiteral("playhead"));
        // Now index 0 scrubs, and 120 is cut to the total length of 100. Index 1 has become the
        // start handle: -5 stops at 0 and the end stays 80.
        model.drag(0, 120);
        model.release(0, 33);
        model.drag(1, -5);
        QCOMPARE(scrub.count(), 1);
        QCOMPARE(scrub[0][0].toDouble(), 100.0);
        QCOMPARE(scrubEnd.count(), 1);
        QCOMPARE(scrubEnd[0][0].toDouble(), 33.0);
        QCOMPARE(trim.last(), (QVariantList { 0.0, 80.0 }));
    }

    void trimBarOfNoLengthShowsOneSecond()
    {
        TrimRangeModel model;
        model.setTotalLength(0);
        // Both 0 and a negative length fall back to 1 s, so the bar keeps a positive span.
        QCOMPARE(model.end(), 1.0);
        model.setTotalLength(-3);
        QCOMPARE(model.end(), 1.0);
    }
};

QTEST_MAIN(TestTimelineModels)
#include "tst_timeline_models.moc"
