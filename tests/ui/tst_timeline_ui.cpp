/*
 * Tests the playback timeline with real mouse events, first alone and then inside the scrub bar
 * and the live strip that follow the player. The first test reads the timeline's signals through
 * spies, whose counts run on through the whole test, so its steps depend on their order. The
 * second feeds duration and position into the fixture's audio engine, checks what the bars show,
 * and then compares the engine's recorded calls with the seeks that the pointer should have
 * caused.
 */
#include "playback/audio_notifier.h"
#include "ui_fixture.h"

#include <QDir>

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// 0..100 s over 400 pixels: one second is 4 pixels; a draggable handle at 50 s (x = 200).
const QByteArray kTimeline
    = QByteArrayLiteral("import QtQuick\n"
                        "import Wavelorn.App\n"
                        "Item {\n"
                        "  PlaybackTimeline {\n"
                        "    objectName: 'timeline'\n"
                        "    width: 400; height: 40\n"
                        "    start: 0; end: 100; seekable: true\n"
                        "    markers: [{time: 50, style: 'handle', color: 'red', draggable: true}]\n"
                        "  }\n"
                        "}\n");

// The scrub bar and the strip get no values here, because they take theirs from the player. The
// trim bar has fixed ones and is there for the rendered picture; its 600 peaks are a sine wave
// between 0.05 and 0.95.
const QByteArray kPlayerScreens = QByteArrayLiteral(
    "import QtQuick\n"
    "import QtQuick.Layouts\n"
    "import Wavelorn.App\n"
    "Rectangle {\n"
    "  color: Neu.paper\n"
    "  ColumnLayout {\n"
    "    anchors.fill: parent; anchors.margins: 16; spacing: 16\n"
    "    ScrubBar { Layout.fillWidth: true }\n"
    "    DvrTimeline { Layout.fillWidth: true; Layout.preferredHeight: 40 }\n"
    "    TrimRangeBar {\n"
    "      objectName: 'trim'\n"
    "      Layout.fillWidth: true; Layout.preferredHeight: 92\n"
    "      totalLength: 300; trimStart: 40; trimEnd: 250; position: 120\n"
    "      highlightStart: 150; highlightEnd: 180\n"
    "      peaks: { var p = []; for (var i = 0; i < 600; ++i) p.push(0.5 + 0.45 * Math.sin(i / 9)); return p }\n"
    "    }\n"
    "    Item { Layout.fillHeight: true }\n"
    "  }\n"
    "}\n");

// Aims at half the item's height and rounds to a whole window pixel. The point can therefore lie a
// fraction away from x, which matters where x comes from a division.
QPoint at(QQuickItem *item, double x)
{
    return item->mapToScene(QPointF(x, item->height() / 2)).toPoint();
}

// The time the timeline reads under a window point.
double timeAt(QQuickItem *timeline, QPoint point)
{
    // The call is matched by its argument and return types, both double here. If no such method is
    // found, -1 is what comes back.
    double t = -1;
    QMetaObject::invokeMethod(
        timeline, "timeAt", Q_RETURN_ARG(double, t), Q_ARG(double, timeline->mapFromScene(QPointF(point)).x()));
    return t;
}

} // namespace

// The timeline and its controls in a real window, offscreen.
class TestTimelineUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tapsSeekAndDragsMoveTheHandle()
    {
        UiFixture f;
        QVERIFY2(f.ui->loadInline(kTimeline), qPrintable(f.ui->warnings().join(QLatin1Char('\n'))));
        QQuickItem *timeline = f.ui->item(QStringLiteral("timeline"));
        QVERIFY(timeline);
        // The string form of SIGNAL lets the spies attach to an item known here just as a
        // QQuickItem. The argument types must be spelt as the signals declare them.
        QSignalSpy seek(timeline, SIGNAL(seekRequested(double)));
        QSignalSpy dragged(timeline, SIGNAL(markerDragged(int, double)));
        QSignalSpy released(timeline, SIGNAL(markerReleased(int, double)));
        QQuickWindow *window = &f.ui->window();

        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(timeline, 100));
        QCOMPARE(seek.count(), 1);
        // 100 pixels at 4 pixels a second are 25 s.
        QCOMPARE(seek[0][0].toDouble(), 25.0);

        // 30 pixels from the handle: the background seeks.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(timeline, 230));
        QCOMPARE(seek.count(), 2);
        QCOMPARE(seek[1][0].toDouble(), 57.5);
        QCOMPARE(dragged.count(), 0);

        // 20 pixels from it: the handle, dragged to 75 s and let go there.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(timeline, 220));
        QTest::mouseMove(window, at(timeline, 260));
        QTest::mouseMove(window, at(timeline, 300));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(timeline, 300));
        // Still two: a press that takes hold of the handle must not seek as well.
        QCOMPARE(seek.count(), 2);
        QVERIFY(dragged.count() >= 2);
        // Pointer positions map to times through a division: compare as reals.
        QCOMPARE(dragged.first().at(0).toInt(), 0);
        // The press at 220 pixels is 55 s, so the first report gives the pointer's own time, not
        // the handle's 50 s plus the distance moved.
        QCOMPARE(dragged.first().at(1).toDouble(), 55.0);
        QCOMPARE(dragged.last().at(1).toDouble(), 75.0);
        QCOMPARE(released.count(), 1);
        QCOMPARE(released[0].at(0).toInt(), 0);
        QCOMPARE(released[0].at(1).toDouble(), 75.0);

        // Beyond the right end the time stays at the end.
        const QPoint beyond = at(timeline, 400) + QPoint(15, 0);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(timeline, 390));
        QTest::mouseMove(window, beyond);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, beyond);
        // The release at 415 pixels would be 103.75 s and is held to 100. The last seek is read
        // because a drag over the background may report several.
        QCOMPARE(seek.last()[0].toDouble(), 100.0);

        // Not seekable: the background is inert.
        timeline->setProperty("seekable", false);
        // Counted afresh, since the number of seeks from the drag before isn't fixed. The same
        // click gave 25 s while the timeline was seekable.
        const int before = seek.count();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(timeline, 100));
        QCOMPARE(seek.count(), before);
    }

    void scrubBarAndStripFollowTheLiveWindow()
    {
        UiFixture f({}, { 640, 360 });
        QVERIFY2(f.ui->loadInline(kPlayerScreens), qPrintable(f.ui->warnings().join(QLatin1Char('\n'))));
        f.ui->settle();
        // With nothing playing there is no duration, so it shows as dashes rather than as 0:00,
        // and the scrub bar can't be used to seek.
        QCOMPARE(f.ui->item(QStringLiteral("scrubPosition"))->property("text").toString(), QStringLiteral("0:00"));
        QCOMPARE(f.ui->item(QStringLiteral("scrubDuration"))->property("text").toString(), QStringLiteral("--:--"));
        QCOMPARE(f.ui->item(QStringLiteral("scrubTimeline"))->property("seekable").toBool(), false);

        RadioStation station;
        station.stationuuid = QStringLiteral("s1");
        station.name = QStringLiteral("Alpha FM");
        station.url = QStringLiteral("http://127.0.0.1:9/live/playlist.m3u8");
        f.registry->read(audioPlayerProvider.notifier())->play(station);
        f.ui->settle();
        QVERIFY(f.engine);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        // A window of 300 s with the position at 245 s, which is 4:05 of 5:00 and so 55 s behind
        // the live end.
        f.engine->emitDuration(std::chrono::milliseconds(300'000));
        f.engine->emitPosition(std::chrono::milliseconds(245'000));
        f.ui->settle();

        QCOMPARE(f.ui->item(QStringLiteral("scrubPosition"))->property("text").toString(), QStringLiteral("4:05"));
        QCOMPARE(f.ui->item(QStringLiteral("scrubDuration"))->property("text").toString(), QStringLiteral("5:00"));
        QQuickItem *scrub = f.ui->item(QStringLiteral("scrubTimeline"));
        QCOMPARE(scrub->property("seekable").toBool(), true);

        // The strip: 55 s behind live, the handle at 545 of 600.
        QQuickItem *strip = f.ui->item(QStringLiteral("dvrTimeline"));
        QVERIFY(strip);
        const auto markers = strip->property("markers").toList();
        QCOMPARE(markers.size(), 1);
        // The strip has a scale of its own, 600 s long with live at the right end: 600 - 55 = 545.
        // It doesn't share the scrub bar's 0 to 300.
        QCOMPARE(markers[0].toMap().value(QStringLiteral("time")).toDouble(), 545.0);

        const QString shot = QDir::temp().filePath(QStringLiteral("wavelorn-timeline.png"));
        QVERIFY(f.ui->window().grabWindow().save(shot));
        qInfo("rendered %s", qPrintable(shot));

        // Dragging the strip's handle to about 480 and letting go seeks about 120 s behind live.
        f.engine->clearCalls();
        QQuickWindow *window = &f.ui->window();
        // The layout decides how wide the strip is, so the points are given as fractions of its
        // width.
        const QPoint grab = at(strip, strip->width() * 545.0 / 600.0);
        const QPoint drop = at(strip, strip->width() * 480.0 / 600.0);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grab);
        QTest::mouseMove(window, at(strip, strip->width() * 500.0 / 600.0));
        QTest::mouseMove(window, drop);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, drop);
        f.ui->settle();
        // The drop point was rounded to a pixel, so its exact time is read back from the strip
        // instead of being taken as 480.
        const long behind = std::lround(600 - timeAt(strip, drop));
        QVERIFY(std::abs(behind - 120) <= 1);
        // Converts from the strip's scale to the engine's: 120 s behind live is 300 - 120 = 180 s,
        // so "seek 180000". A single call is expected, which means that the moves during the drag
        // must not seek.
        QCOMPARE(f.engine->calls(), QStringList { QStringLiteral("seek %1").arg((300 - behind) * 1000) });

        // A tap on the scrub bar seeks to the time under it, in whole milliseconds.
        f.engine->clearCalls();
        const QPoint tap = at(scrub, 100);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, tap);
        f.ui->settle();
        // The scrub bar uses the engine's own scale, so no conversion is needed beyond rounding to
        // milliseconds: 12.3456 s would become 12346.
        QCOMPARE(
            f.engine->calls(), QStringList { QStringLiteral("seek %1").arg(std::llround(timeAt(scrub, tap) * 1000)) });
    }
};

QTEST_MAIN(TestTimelineUi)
#include "tst_timeline_ui.moc"
