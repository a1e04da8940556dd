// Recording a demo station end to end against the real local service and its Icecast: each
// announced title becomes its own recording on the service, decodable, with the staging folder
// empty afterwards; then filing, search and delete on the service's copy.
#include "account/account_providers.h"
#include "async_test.h"
#include "catalogue/radio_station.h"
#include "core/core_providers.h"
#include "devservice/devservice_harness.h"
#include "devservice/stream_checks.h"
#include "fake_secure_storage.h"
#include "platform/platform_providers.h"
#include "recording/folders_notifier.h"
#include "recording/recording_notifier.h"
#include "recording/recording_notifier_providers.h"
#include "recording/recording_staging.h"
#include "recording/recordings_library_notifier.h"
#include "recording/recordings_providers.h"
#include "services/settings_preferences.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gst/pbutils/pbutils.h>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Titles change every 3 s here, so three whole titles pass in about 12 s of real stream.
constexpr int kTitleSeconds = 3;

// The length GStreamer finds when it decodes the file; -1 when it cannot.
double decodedSeconds(const QString &path)
{
    // On entry error is null, as GLib requires, and g_clear_error below leaves a null one alone,
    // so both exits can call it whether or not anything was reported.
    GError *error = nullptr;
    // The discoverer gives up on a file after 10 seconds, so a damaged recording cannot hold the
    // test for long.
    GstDiscoverer *discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer) {
        g_clear_error(&error);
        return -1;
    }
    // The encoded form keeps spaces and other special characters in the temporary path valid
    // inside the URI.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    double seconds = -1;
    // GStreamer counts in nanoseconds; the cast to double keeps the fraction, so 3200000000
    // becomes 3.2. Any result other than OK leaves -1 in place.
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK)
        seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
    // A discovery can report an error and still hand back an info object, so each is released on
    // its own.
    g_clear_error(&error);
    if (info)
        g_object_unref(info);
    g_object_unref(discoverer);
    return seconds;
}

} // namespace

// One service process serves both data rows, while preferences, staging folder and registry are
// built afresh for each row. Recordings of the first row are therefore still stored on the service
// when the second runs.
class TestRecordingThroughService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DevService> m_service;
    Tokens m_tokens;

private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        // The service gets the same interval that the deadlines and length limits below are
        // computed from, so changing kTitleSeconds moves them together.
        m_service = std::make_unique<DevService>(QStringList{QStringLiteral("--title-interval"), QString::number(kTitleSeconds)});
        QVERIFY(m_service->start());
        // The tokens are fetched once and used by every row: the registry gets the pair, and the
        // direct audio requests use the access token.
        m_tokens = signIn(*m_service);
    }
    void cleanupTestCase()
    {
        // The pointer stays null when initTestCase ends before creating the service, and cleanup
        // still runs then.
        if (m_service)
            QCOMPARE(m_service->stop(), 0);
    }

    void recordsEachTitleAsItsOwnRecording_data()
    {
        QTest::addColumn<QString>("stationuuid");
        // The two rows differ in how titles arrive: beside the MP3 data, or as a new Ogg chain for
        // each title. The last digit of the id also tells their folders apart further down.
        QTest::newRow("mp3 with stream titles") << QStringLiteral("de000000-0000-4000-8000-000000000001");
        QTest::newRow("ogg announcing titles as chains") << QStringLiteral("de000000-0000-4000-8000-000000000002");
    }
    void recordsEachTitleAsItsOwnRecording()
    {
        QFETCH(QString, stationuuid);
        // Declared first so that it is destroyed last: the preferences file, the staging folder
        // and the fetched audio copies all live here and vanish with it.
        QTemporaryDir dir;
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.conf")));
        platform->secureStorage = std::make_shared<FakeSecureStorage>();
        // The root address ends in a slash, which is cut off so that paths beginning with a slash
        // can be appended to the base.
        const QString base = m_service->url(QStringLiteral("/")).toString().chopped(1);
        const QString staging = dir.filePath(QStringLiteral("staging"));
        // These overrides keep the run away from the user's own settings, secrets and recordings,
        // and point the app code at the local service.
        Registry registry({platformProvider.overrideWithValue(platform), serviceBaseUrlProvider.overrideWithValue(base),
                           recordingStagingFolderProvider.overrideWithValue(staging)});
        // The tokens must be stored before the library loads, since the service's recordings
        // belong to a signed-in account.
        registry.read(storeProvider.notifier())
            ->setOidcTokens(QString::fromLatin1(m_tokens.access), std::nullopt, QString::fromLatin1(m_tokens.refresh));
        RecordingsLibraryNotifier *library = registry.read(recordingsLibraryProvider.notifier());
        FoldersNotifier *folders = registry.read(foldersProvider.notifier());
        await(library->load());

        const RadioStation station = RadioStation::fromJson(
            jsonObject(m_service->get(QStringLiteral("/api/radio/stations/") + stationuuid)));
        // The station's mount may not be up yet when the test gets here, so recording waits until
        // listeners can be served.
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(*m_service, QUrl(station.playUrl())), 20000);
        RecordingNotifier *recorder = registry.read(activeRecordingProvider.notifier());
        await(recorder->startRecording(station), 20000);
        QVERIFY(recorder->state().isRecording(stationuuid));

        // Until the fifth title begins: a title joined midway, three whole ones, and the start of
        // the next (the bytes before the first title go to a file of their own).
        QStringList titles;
        // Twelve title lengths, 36 seconds at 3 seconds a title, leave ample room for the five
        // titles the loop waits for.
        QDeadlineTimer deadline(12 * kTitleSeconds * 1000);
        while (titles.size() < 5 && !deadline.hasExpired()) {
            const QString now = recorder->state().currentTrackTitleText();
            // Empty text and the placeholder "stream" are not announced titles. On an empty list,
            // value(-1) gives an empty string, so the first real title passes the comparison;
            // later polls of an unchanged title are dropped.
            if (!now.isEmpty() && now != QLatin1String("stream") && titles.value(titles.size() - 1) != now)
                titles.append(now);
            // qWait keeps the event loop running, without which neither the stream nor the
            // recorder would make progress.
            QTest::qWait(20);
        }
        QVERIFY2(titles.size() >= 5, qPrintable(titles.join(QLatin1String(", "))));
        recorder->stopRecording();
        QVERIFY(!recorder->state().isRecording());

        // Every finished file reaches the service and leaves the staging folder.
        QTRY_VERIFY_WITH_TIMEOUT(library->pendingUploads() == 0, 30000);
        // The library's state is read through valueOrNull below, so it must hold a value again
        // after the uploads.
        QTRY_VERIFY_WITH_TIMEOUT(library->state().hasValue(), 10000);
        QDir stagingDir(staging);
        QCOMPARE(stagingDir.entryList(QDir::Files), QStringList());

        QList<Recording> made;
        // The service keeps the other row's recordings too, so this station's are picked out by
        // id.
        for (const Recording &r : *library->state().valueOrNull())
            if (r.stationuuid == stationuuid)
                made.append(r);
        QStringList madeTitles;
        for (const Recording &r : made)
            madeTitles << QStringLiteral("%1 (%2 B)").arg(r.trackTitle).arg(r.fileSize);
        // On failure the message shows the titles heard beside the recordings made, with their
        // sizes, which tells a missed split from a missing upload.
        QVERIFY2(made.size() >= 3, qPrintable(titles.join(QLatin1String(", "))
                                              + QStringLiteral(" -> ") + madeTitles.join(QLatin1String(", "))));
        int whole = 0;
        for (const Recording &r : made) {
            QVERIFY(!r.trackTitle.isEmpty());
            QVERIFY(r.fileSize > 0);
            QVERIFY(r.endedAt.has_value());
            // The service's copy decodes to about the title's length.
            const QString local = dir.filePath(r.id);
            const HttpResponse audio = m_service->get(QStringLiteral("/api/recordings/%1/audio").arg(r.id),
                                                      bearer(m_tokens.access));
            QCOMPARE(audio.status, 200);
            QFile file(local);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(audio.body);
            // Closing flushes the last bytes to disk before GStreamer opens the file by its path.
            file.close();
            const double seconds = decodedSeconds(local);
            QVERIFY2(seconds > 0, qPrintable(r.trackTitle));
            // At 3 seconds a title, a recording may last up to 5.5 seconds; a longer one would
            // mean that two titles ran together.
            QVERIFY2(seconds <= kTitleSeconds + 2.5, qPrintable(QStringLiteral("%1: %2 s").arg(r.trackTitle).arg(seconds)));
            // Pieces shorter than 1.5 seconds, such as the partial first and last titles, are
            // allowed but do not count as whole, nor does audio from before the first title.
            if (r.trackTitle != QLatin1String("stream") && seconds >= kTitleSeconds - 1.5)
                ++whole;
        }
        QVERIFY2(whole >= 3, qPrintable(QString::number(whole)));

        // File one into a new folder, find it by its title, delete another.
        const RecordingFolder folder = await(folders->create(QStringLiteral("Kept ") + stationuuid.right(1), std::nullopt));
        RecordingChange move;
        move.folderId = folder.id;
        // made holds copies, so its ids stay usable although this call and the delete below change
        // the library's state.
        await(library->updateRecording(made[0].id, move));
        bool moved = false;
        for (const Recording &r : *library->state().valueOrNull())
            moved = moved || (r.id == made[0].id && r.folderId == folder.id);
        QVERIFY(moved);
        const QList<RecordingSearchHit> hits = await(library->search(made[0].trackTitle));
        // Titles may match several recordings, so the hit is looked for by id and not by position.
        QVERIFY(std::any_of(hits.cbegin(), hits.cend(), [&](const RecordingSearchHit &h) { return h.id == made[0].id; }));
        await(library->deleteRecording(made[1].id));
        for (const Recording &r : *library->state().valueOrNull())
            QVERIFY(r.id != made[1].id);
    }
};

// The guiless main gives the test an event loop without needing a display.
QTEST_GUILESS_MAIN(TestRecordingThroughService)
#include "tst_recording_through_service.moc"
