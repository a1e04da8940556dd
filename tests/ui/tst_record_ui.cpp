/*
 * Tests the record button on the Now Playing screen and the recording badge on the player bar
 * against a live stream that the test itself serves. RecordScene ties together a temporary staging
 * folder, the fixture and the writer of the open stream. A test sets the flag or sign-in it needs,
 * starts playback and recording, then feeds or closes the stream through the writer and watches
 * the notifier's state and the items follow. The writer is null until /live is requested, so tests
 * wait for it before using it.
 */
#include "playback/tst_icy_fixture.h"
#include "recording/record_button_model.h"
#include "recording/recording_notifier_providers.h"
#include "recording/recording_staging.h"
#include "scene_fixture.h"
#include "shell/router.h"

#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace std::chrono_literals;

namespace {

// Member order matters: staging is built before f, whose override takes its path, and it is
// destroyed after f, so the folder exists for as long as the fixture does.
struct RecordScene
{
    QTemporaryDir staging;
    UiFixture f{{recordingStagingFolderProvider.overrideWithValue(staging.path())}};
    // A QPointer turns null by itself once the response object is gone, so a test cannot hold on
    // to a dead writer.
    QPointer<ResponseWriter> writer;

    // The station's stream is an endless ICY answer of the test's service.
    RadioStation station()
    {
        // The handler stores the writer through this, so the scene must stay in place while the
        // route is in use. It sends the head and leaves the answer open; the icy-metaint of 8192
        // has to match the block size given to IcyStreamFixture below.
        f.service.route("GET", QStringLiteral("/live"), ScriptedHttpPeer::Reply::streamed([this](ResponseWriter *w) {
                            w->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"}, {"icy-metaint", "8192"}});
                            writer = w;
                        }));
        RadioStation s = topStation(0);
        s.url_resolved = f.service.url(QStringLiteral("/live")).toString();
        return s;
    }
    void flag(bool on)
    {
        serveConfigDocument(f,
                            on ? "{'schemaVersion':1,'flags':{'liveRecording':true}}"
                               : "{'schemaVersion':1,'flags':{'liveRecording':false}}");
    }
    // Returns a reference to the notifier's current state, so each call sees the latest values
    // without a copy.
    const ActiveRecordingState &state() { return f.registry->read(activeRecordingProvider.notifier())->state(); }
};

QString text(UiFixture &f, const char *name)
{
    return f.ui->item(QString::fromLatin1(name))->property("text").toString();
}

} // namespace

class TestRecordUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elapsedTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00";
        // Part seconds are cut off, not rounded: 999 ms is still 00:00.
        QTest::newRow("under a second") << qint64(999) << "00:00";
        QTest::newRow("a minute and five") << qint64(65000) << "01:05";
        // 125 * 60 + 7 is 7507 seconds, shown as 125 minutes and 7 seconds; there is no hours
        // field.
        QTest::newRow("past an hour, minutes go on") << qint64((125 * 60 + 7) * 1000) << "125:07";
    }
    void elapsedTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(RecordButtonModel::formatElapsed(ms), text);
    }

    void theButtonRecordsThisStationAndShowsTheTime()
    {
        RecordScene scene;
        UiFixture &f = scene.f;
        // The flag is served before the screen loads, as the button is shown only with it on.
        scene.flag(true);
        const RadioStation station = scene.station();
        QVERIFY(startPlaying(f, station));
        QVERIFY(loadScreen(f, QStringLiteral("NowPlayingScreen")));
        QQuickItem *button = f.ui->item(QStringLiteral("recordButton"));
        QVERIFY(QmlHarness::isShown(button));
        QCOMPARE(button->width(), 38.0);
        QCOMPARE(button->height(), 38.0);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Record"));
        QVERIFY(!QmlHarness::isShown(f.ui->item(QStringLiteral("recordElapsed"))));
        QCOMPARE(f.ui->item(QStringLiteral("recordDot"))->property("name").toString(), QStringLiteral("record"));

        // Signed out: a message, and nothing records.
        QSignalSpy messages(routerOf(f), &Router::messageRequested);
        QVERIFY(f.ui->click(button));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("Please log in to record"));
        QCOMPARE(messages.first().at(1).toInt(), 4000);
        QVERIFY(!scene.state().isRecording());

        // From the keyboard too.
        signIn(f);
        button->forceActiveFocus(Qt::TabFocusReason);
        f.ui->pressKey(Qt::Key_Return);
        // Starting is not immediate, so the state is polled. Passing the uuid checks that this
        // very station is being recorded, not just some station.
        QTRY_VERIFY(scene.state().isRecording(station.stationuuid));
        f.ui->settle();
        // The button grows from 38 to 54 to make room for the elapsed time below its icon and goes
        // back to 38 after the stop.
        QCOMPARE(button->height(), 54.0);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Stop recording"));
        QVERIFY(QmlHarness::isShown(f.ui->item(QStringLiteral("recordElapsed"))));
        QCOMPARE(text(f, "recordElapsed"), QStringLiteral("00:00"));
        QTRY_VERIFY(scene.writer);
        scene.writer->write(IcyStreamFixture(8192).title("Song").audio(8192).bytes());
        QTRY_COMPARE(scene.state().currentTrackTitle, QStringLiteral("Song"));
        // Moves the fixture's clock on instead of waiting: the display stood at 00:00, so 65 s
        // later it reads 01:05.
        f.advance(65s);
        QCOMPARE(text(f, "recordElapsed"), QStringLiteral("01:05"));

        QVERIFY(f.ui->click(button));
        QVERIFY(!scene.state().isRecording());
        f.ui->settle();
        QCOMPARE(button->height(), 38.0);
        // Stopping must not throw the audio away: exactly one recording is left waiting in the
        // staging folder.
        QCOMPARE(RecordingStaging(scene.staging.path()).waiting().size(), 1);
    }

    void theButtonNeedsTheFlag()
    {
        RecordScene scene;
        scene.flag(false);
        // Nobody signs in here, yet that is not why the button is hidden: the test above shows it
        // to a signed-out listener when the flag is on.
        QVERIFY(startPlaying(scene.f, scene.station()));
        QVERIFY(loadScreen(scene.f, QStringLiteral("NowPlayingScreen")));
        QVERIFY(!QmlHarness::isShown(scene.f.ui->item(QStringLiteral("recordButton"))));
    }

    void theBarShowsABadgeWhileAnythingRecordsAndTheEndIsAnnounced()
    {
        RecordScene scene;
        UiFixture &f = scene.f;
        signIn(f);
        // Plays station 1 while the recording below is of station 0, so the badge must depend on
        // there being a recording and not on the playing station.
        QVERIFY(startPlaying(f, topStation(1)));
        // Each message is added with concat and assigned back, so the list keeps repeats and would
        // show a second announcement of the same ending.
        QVERIFY(
            f.ui->loadInline("import QtQuick\nimport Wavelorn.App\n"
                             "Item { id: top; property var snacks: []\n"
                             "  AppRootModel { onSnackRequested: (text) => top.snacks = top.snacks.concat([text]) }\n"
                             "  PlayerBar { width: 420 } }"));
        QQuickItem *badge = f.ui->item(QStringLiteral("recordingBadge"));
        QVERIFY(!QmlHarness::isShown(badge));

        auto *recorder = f.registry->read(activeRecordingProvider.notifier());
        recorder->startRecording(scene.station());
        QTRY_VERIFY(scene.writer);
        f.ui->settle();
        QVERIFY(QmlHarness::isShown(badge));
        // The badge must also reach assistive technology, as static text named "Recording".
        const A11yNode tree = accessibilityTree(f);
        QVERIFY(tree.find(QAccessible::StaticText, QStringLiteral("Recording")));

        // The station ends the stream: the badge goes, and the listener is told once.
        scene.writer->close();
        QTRY_VERIFY(!scene.state().isRecording());
        f.ui->settle();
        QVERIFY(!QmlHarness::isShown(badge));
        QCOMPARE(f.ui->root()->property("snacks").toStringList(),
                 QStringList{QStringLiteral("Recording ended: the station stopped sending")});
        // The notice is emptied once it has been announced, so it is not left in the state to be
        // shown again.
        QVERIFY(scene.state().notice().isEmpty());
    }
};

QTEST_MAIN(TestRecordUi)
#include "tst_record_ui.moc"
