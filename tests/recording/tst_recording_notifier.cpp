/*
 * Tests the recording notifier as the application sees it: through a registry whose platform
 * services, scheduler, staging folder and upload sink are replaced. Stations are routes on a local
 * scripted server, and their bodies are written by the test while virtual time is advanced by
 * hand. Each test signs in if it needs to, records a station, sends a titled track, then ends the
 * capture in its own way and checks the published state, the collected uploads and the staged
 * files.
 */
#include "account/account_providers.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "fake_secure_storage.h"
#include "platform/platform_providers.h"
#include "playback/tst_icy_fixture.h"
#include "recording/recording_notifier_providers.h"
#include "recording/recording_staging.h"
#include "recording/stream_recorder_service.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace std::chrono_literals;
using Status = ActiveRecordingState::Status;

namespace {

// Texts of a table row (this code is built without casts from char *).
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Everything one test needs, built fresh so that no state passes between tests. The registry owns
// the notifier under test; the other members stand behind it as its surroundings.
struct Fixture
{
    QTemporaryDir dir;
    ScriptedHttpPeer stations;
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    QList<Recording> uploads;
    // Filled when a station's request arrives, by station id. The pointers turn null when the
    // server destroys a writer.
    QMap<QString, QPointer<ResponseWriter>> writers;
    std::unique_ptr<Registry> registry;
    QString staging;

    explicit Fixture(const QString &stagingFolder = {})
    {
        stations.start();
        // Only the path is chosen here; the folder is not created.
        staging = stagingFolder.isEmpty() ? dir.filePath(QStringLiteral("staging")) : stagingFolder;
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.conf")));
        platform->secureStorage = std::make_shared<FakeSecureStorage>();
        // The sink only collects what it is given, so an upload is never carried out and the
        // staged files stay where they are.
        registry = std::make_unique<Registry>(std::vector<Override>{
            platformProvider.overrideWithValue(platform), schedulerProvider.overrideWithValue(scheduler),
            recordingStagingFolderProvider.overrideWithValue(staging),
            recordingUploadSinkProvider.overrideWithValue([this](Recording r) { uploads << r; })});
    }
    ~Fixture()
    {
        // Disposing the registry ends a running capture while the server is still there to see its
        // connection close.
        registry.reset();
        stations.stop();
    }

    // Looked up in the registry at each call, so neither this nor state() may be used after the
    // registry is reset.
    RecordingNotifier *recorder() { return registry->read(activeRecordingProvider.notifier()); }
    const ActiveRecordingState &state() { return recorder()->state(); }
    // Must come before record() in a test that expects a capture: without tokens startRecording()
    // leaves the state idle.
    void signIn()
    {
        registry->read(storeProvider.notifier())
            ->setOidcTokens(QStringLiteral("at"), std::nullopt, QStringLiteral("rt"));
    }

    // A station whose stream the test writes through writers[id].
    RadioStation station(const QString &id)
    {
        stations.route("GET", QStringLiteral("/") + id,
                       ScriptedHttpPeer::Reply::streamed([this, id](ResponseWriter *w) {
                           w->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"}, {"icy-metaint", "8192"}});
                           writers[id] = w;
                       }));
        RadioStation s;
        s.stationuuid = id;
        s.name = QStringLiteral("Station ") + id;
        // The listed address points away from the scripted server and the resolved one at it, so a
        // request that arrives proves which of the two was used.
        s.url = QStringLiteral("http://127.0.0.1:9/listed");
        s.url_resolved = stations.url(QStringLiteral("/") + id).toString();
        s.codec = QStringLiteral("MP3");
        s.bitrate = 128;
        return s;
    }
    // True means that the start attempt finished, not that it succeeded; a failure has to be read
    // from the state.
    bool record(const RadioStation &s)
    {
        auto outcome = start(recorder()->startRecording(s));
        return QTest::qWaitFor([&] { return outcome->done; });
    }
    bool closed(const QString &id)
    {
        // An id without a writer counts as closed too, so this proves something only after the
        // station has been connected.
        return QTest::qWaitFor([&] { return writers.value(id).isNull() || !writers.value(id)->isOpen(); });
    }
    // A title and a second of audio, reported once the title's file is open.
    bool sendTrack(const QString &id, const QByteArray &title)
    {
        // In an ICY stream the first metadata block follows a full interval of audio, so 8192
        // bytes come before the title and 8192 after it. At 128 kbit/s, 16000 bytes a second,
        // these 16384 bytes last about a second.
        writers[id]->write(IcyStreamFixture(8192).title(title).audio(8192).bytes());
        return QTest::qWaitFor([&] { return state().currentTrackTitle == QString::fromUtf8(title); });
    }
};

} // namespace

class TestRecordingNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutRecordsNothing()
    {
        Fixture f;
        QVERIFY(f.record(f.station(QStringLiteral("a"))));
        QCOMPARE(f.state(), ActiveRecordingState());
        // Gives the event loop time to deliver a stray request, which would otherwise arrive after
        // the check and go unnoticed.
        QTest::qWait(20);
        QVERIFY(f.stations.requests().isEmpty());
    }

    void recordsAndPublishesProgress()
    {
        Fixture f;
        f.signIn();
        // The virtual clock stands still unless advanced, so the start time can be compared
        // exactly.
        const qint64 startMs = f.scheduler->clock().nowMs();
        QVERIFY(f.record(f.station(QStringLiteral("a"))));
        QCOMPARE(f.state().status, Status::Recording);
        QCOMPARE(f.state().stationuuid, QStringLiteral("a"));
        QCOMPARE(f.state().startedAt->toMSecsSinceEpoch(), startMs);
        // The resolved address, with the ICY request header.
        QCOMPARE(f.stations.requests().last().path, QStringLiteral("/a"));
        QCOMPARE(f.stations.requests().last().headers.value("Icy-MetaData"), std::optional<QByteArray>("1"));
        QVERIFY(f.sendTrack(QStringLiteral("a"), "Song"));
        // Audio only: the two intervals make 16384 bytes, and the metadata block between them is
        // not counted.
        QTRY_COMPARE(f.state().bytesWritten, 2 * 8192);
        f.scheduler->advance(3s);

        f.recorder()->stopRecording();
        // Checked without waiting: the state must be idle as soon as stopRecording() returns,
        // while the connection may take some turns of the event loop to close.
        QCOMPARE(f.state(), ActiveRecordingState());
        QVERIFY(f.closed(QStringLiteral("a")));
        QCOMPARE(f.uploads.size(), 1);
        QCOMPARE(f.uploads.first().trackTitle, QStringLiteral("Song"));
        QCOMPARE(f.uploads.first().stationName, QStringLiteral("Station a"));
        QVERIFY(f.uploads.first().filePath->startsWith(f.staging));
        // Handing a recording to the sink does not remove it from staging; it still waits there
        // with equal fields.
        QCOMPARE(RecordingStaging(f.staging).waiting(), f.uploads);
    }

    void aCaptureEndingByItselfGoesIdleWithANotice_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("endedNote");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<QStringList>("uploaded");
        QTest::newRow("the station stops sending")
            << "ends" << StreamRecorderService::stoppedSendingText() << "" << texts({"Song"});
        QTest::newRow("the station cannot be reached")
            << "unreachable"
            << "" << StreamRecorderService::unreachableText() << QStringList();
        // The closing asterisk marks an expected prefix, since the rest of the message is not
        // fixed by the test.
        QTest::newRow("the folder cannot be made")
            << "folder"
            << "" << StreamRecorderService::writeFailedText(QStringLiteral("*")) << QStringList();
    }
    void aCaptureEndingByItselfGoesIdleWithANotice()
    {
        QFETCH(QString, fault);
        QFETCH(QString, endedNote);
        QFETCH(QString, lastError);
        QFETCH(QStringList, uploaded);
        QTemporaryDir root;
        // An ordinary file with this name makes it impossible to create a folder below it, so
        // "file/staging" fails on any platform.
        QFile blocker(root.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Fixture f(fault == QLatin1String("folder") ? root.filePath(QStringLiteral("file/staging")) : QString());
        f.signIn();
        RadioStation s = f.station(QStringLiteral("a"));
        // Registered after the stream for the same path, so that the station answers 503 instead.
        if (fault == QLatin1String("unreachable"))
            f.stations.route("GET", QStringLiteral("/a"), ScriptedHttpPeer::Reply::text(503, "busy"));
        QVERIFY(f.record(s));
        if (fault == QLatin1String("ends")) {
            QVERIFY(f.sendTrack(QStringLiteral("a"), "Song"));
            f.scheduler->advance(3s);
            f.writers[QStringLiteral("a")]->close();
        } else if (fault == QLatin1String("folder")) {
            // Has to be announced before the write that provokes it. The test also fails if the
            // warning never comes.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StreamRecorder: cannot open ")));
            // A title is enough to make the recorder open a file; no audio needs to follow it.
            f.writers[QStringLiteral("a")]->write(IcyStreamFixture(8192).title("Song").bytes());
        }
        QTRY_COMPARE(f.state().status, Status::Idle);
        QCOMPARE(f.state().endedNote, endedNote);
        if (lastError.endsWith(u'*')) {
            QVERIFY(f.state().lastError.startsWith(lastError.chopped(1)));
            // The expected text still includes the asterisk, so the real one must go at least two
            // characters beyond the prefix.
            QVERIFY(f.state().lastError.size() > lastError.size());
        } else {
            QCOMPARE(f.state().lastError, lastError);
        }
        // Each row fills either the ended note or the error, and the notice shows whichever one is
        // set.
        QCOMPARE(f.state().notice(), lastError.isEmpty() ? endedNote : f.state().lastError);
        QVERIFY(!f.state().stationuuid);
        QStringList titles;
        for (const Recording &r : f.uploads)
            titles << r.trackTitle;
        QCOMPARE(titles, uploaded);

        // The notice outlives the capture until it is cleared; after that nothing distinguishes
        // the state from a fresh one.
        f.recorder()->clearNotice();
        QCOMPARE(f.state(), ActiveRecordingState());
    }

    void anotherStationStopsTheFirst()
    {
        Fixture f;
        f.signIn();
        QVERIFY(f.record(f.station(QStringLiteral("a"))));
        QVERIFY(f.sendTrack(QStringLiteral("a"), "From A"));
        f.scheduler->advance(3s);
        // No stop is requested: starting the second station must itself finish the first and hand
        // over its track.
        QVERIFY(f.record(f.station(QStringLiteral("b"))));
        QVERIFY(f.closed(QStringLiteral("a")));
        QCOMPARE(f.uploads.size(), 1);
        QCOMPARE(f.uploads.first().stationuuid, QStringLiteral("a"));
        QCOMPARE(f.state().status, Status::Recording);
        QCOMPARE(f.state().stationuuid, QStringLiteral("b"));
        QCOMPARE(f.state().bytesWritten, 0);
        QVERIFY(!f.state().currentTrackTitle);
        // Three seconds have passed since the first station started, so its start time left in
        // place would not match.
        QCOMPARE(f.state().startedAt, f.scheduler->clock().now());
        QVERIFY(f.sendTrack(QStringLiteral("b"), "From B"));
    }

    void disposalStopsWithoutReporting()
    {
        Fixture f;
        f.signIn();
        QVERIFY(f.record(f.station(QStringLiteral("a"))));
        QVERIFY(f.sendTrack(QStringLiteral("a"), "Kept"));
        f.scheduler->advance(3s);
        // Only the registry goes; the server and the folder remain for the checks below. The reset
        // in the destructor then finds nothing left to do.
        f.registry.reset();
        QVERIFY(f.closed(QStringLiteral("a")));
        // The sink belongs to a test that is still alive, so an empty list means that disposal did
        // not call it.
        QVERIFY(f.uploads.isEmpty());
        // Staged with its sidecar, for a later upload.
        const QList<Recording> staged = RecordingStaging(f.staging).waiting();
        QCOMPARE(staged.size(), 1);
        QCOMPARE(staged.first().trackTitle, QStringLiteral("Kept"));
    }
};

QTEST_GUILESS_MAIN(TestRecordingNotifier)
#include "tst_recording_notifier.moc"
