// The recordings library and the folders against a scripted service, signed in and out: loads,
// changes and their reloads, and the upload of staged files.
#include "account/account_providers.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "fake_secure_storage.h"
#include "multipart_reader.h"
#include "platform/platform_providers.h"
#include "recording/recordings_providers.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"
#include "shell/tuneloft_bootstrap.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;
using Peer = ScriptedHttpPeer;

namespace {

// Without a title, trackTitle goes out as an empty string rather than being left out. The start
// time is the same for each recording built here, so only the id and the title tell two of them
// apart.
QJsonObject recordingJson(const QString &id, const QString &title = QString())
{
    return {{u"id"_s, id}, {u"trackTitle"_s, title}, {u"startedAt"_s, u"2027-01-01T10:00:00.000Z"_s}};
}

QByteArray listJson(const QList<QJsonObject> &objects)
{
    QJsonArray list;
    for (const QJsonObject &o : objects)
        list.append(o);
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The recordings and folders of one listener, as the service keeps them.
struct RecordingsService
{
    // Filled by each accepted PUT, so a recording that was uploaded shows up in the next GET of
    // the list.
    QList<QJsonObject> recordings;
    // One folder to begin with, f1. Creating, renaming, moving and deleting are answered with
    // fixed replies and leave this list as it is, so a reload gives the same single folder.
    QList<QJsonObject> folders{{{u"id"_s, u"f1"_s}, {u"name"_s, u"Live"_s}}};
    // Any value but 200 refuses a PUT before its body is read, and the recordings stay unchanged.
    int uploadStatus = 200;
    // Applies to the requests that reach answer() other than PUT. The GET routes of the lists do
    // not look at it, so a refused change can be told apart from a failing reload.
    int changeStatus = 200;
    int folderListStatus = 200;

    // The handlers keep a pointer to this object, so it must live for as long as the peer can
    // still answer requests.
    void install(Peer &peer)
    {
        // The list is built anew for each request, so it reflects uploads and test changes made
        // after install().
        peer.route("GET", u"/api/recordings"_s, [this](const Peer::Request &) {
            return Peer::Reply::json(200, listJson(recordings));
        });
        peer.route("GET", u"/api/recordings/folders"_s, [this](const Peer::Request &) {
            return Peer::Reply::json(folderListStatus, listJson(folders));
        });
        // The reply is the same single hit whatever the query says; what was asked has to be
        // checked on the recorded request.
        peer.route("GET", u"/api/recordings/search"_s, Peer::Reply::json(200, R"([{"id":"r1","snippet":"jazz"}])"));
        peer.fallback([this](const Peer::Request &request) { return answer(request); });
    }

    // Takes what no route matches, which here means the changes and the uploads. The order of the
    // checks matters: PUT comes first so that changeStatus does not touch uploads, and the folder
    // paths come before the general DELETE, which would otherwise answer them with 204.
    Peer::Reply answer(const Peer::Request &request)
    {
        if (request.method == "PUT") {
            if (uploadStatus != 200)
                return Peer::Reply::json(uploadStatus, R"({"error":"disk full"})");
            // The first part of the upload is taken as the metadata, in JSON. A body that cannot
            // be read as multipart, or has no parts, ends as an empty object, and a test looking
            // for the recording's id then fails.
            const auto parts = readMultipart(request.headers, request.body);
            const QJsonObject metadata = QJsonDocument::fromJson(parts ? parts->value(0).data : QByteArray()).object();
            recordings.append(metadata);
            return Peer::Reply::json(200, QJsonDocument(metadata).toJson(QJsonDocument::Compact));
        }
        if (changeStatus != 200)
            return Peer::Reply::json(changeStatus, R"({"error":"refused"})");
        // The count is fixed at 2 and does not depend on how many ids were sent.
        if (request.path == u"/api/recordings/bulk")
            return Peer::Reply::json(200, R"({"applied":2})");
        // Creating, renaming and moving share one reply, folder f2; deleting reports three
        // recordings gone. Tests use these numbers to see that a method hands back the service's
        // answer.
        if (request.path.startsWith(u"/api/recordings/folders")) {
            if (request.method == "DELETE")
                return Peer::Reply::json(200, R"({"deletedRecordings":3})");
            return Peer::Reply::json(200, R"({"id":"f2","name":"New"})");
        }
        if (request.method == "DELETE")
            return Peer::Reply::json(204, "");
        // What is left, such as a title change or a crop, is answered with recording r1 titled
        // Cut.
        return Peer::Reply::json(200, QJsonDocument(recordingJson(u"r1"_s, u"Cut"_s)).toJson());
    }
};

// The directory is declared first and so is destroyed last, after everything that reads or writes
// the preferences and the staging folder.
struct Fixture
{
    QTemporaryDir dir;
    Peer service;
    RecordingsService recordings;
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::unique_ptr<Registry> registry;

    Fixture()
    {
        // The peer is started and given its routes before the registry is built, because the base
        // URL is read from it for the overrides below.
        service.start();
        recordings.install(service);
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = std::make_shared<SettingsPreferences>(dir.filePath(u"prefs.conf"_s));
        platform->secureStorage = std::make_shared<FakeSecureStorage>();
        registry = std::make_unique<Registry>(std::vector<Override>{
            platformProvider.overrideWithValue(platform), schedulerProvider.overrideWithValue(scheduler),
            serviceBaseUrlProvider.overrideWithValue(service.baseUrl()),
            recordingStagingFolderProvider.overrideWithValue(stagingFolder())});
        // QFile does not create missing directories, so stage() relies on this folder being there.
        QDir().mkpath(stagingFolder());
    }
    // The registry goes first, while the service can still be reached. The peer is stopped here
    // and not left to its own destructor, because the recordings member its handlers point to is
    // destroyed before it.
    ~Fixture()
    {
        registry.reset();
        service.stop();
    }
    QString stagingFolder() const { return dir.filePath(u"staging"_s); }
    RecordingsLibraryNotifier *library() { return registry->read(recordingsLibraryProvider.notifier()); }
    FoldersNotifier *folders() { return registry->read(foldersProvider.notifier()); }
    void signIn() { registry->read(storeProvider.notifier())->setOidcTokens(u"at-1"_s, std::nullopt, u"rt-1"_s); }
    void signOut() { registry->read(storeProvider.notifier())->clearOidcTokens(); }
    // Signs in and waits for the loads that signing in starts.
    void signInSettled()
    {
        // Both notifiers are read before the tokens are set, so they already exist when the
        // sign-in happens. The first load of each list is then caused by the sign-in, and the
        // counts below can wait for it.
        library();
        folders();
        signIn();
        QTRY_COMPARE(fetches(u"/api/recordings"_s), 1);
        QTRY_COMPARE(fetches(u"/api/recordings/folders"_s), 1);
        // A request is counted when it reaches the service, which is before its answer has been
        // taken in. Waiting for the value as well keeps the first list load from finishing in the
        // middle of a test.
        QTRY_VERIFY(library()->state().hasValue());
        // Tests count from zero after this, without the loads of the sign-in.
        service.clearRequests();
    }
    // Counts GET requests alone, since a path can also be called with other methods.
    int fetches(const QString &path) const
    {
        int n = 0;
        for (const Peer::Request &r : service.requestsTo(path))
            n += r.method == "GET" ? 1 : 0;
        return n;
    }
    // Method and full target, query included, in the order of the peer's record, such as "DELETE
    // /api/recordings/folders/f1?mode=delete". Tests compare the whole list, so an extra request
    // fails them as much as a missing one.
    QStringList sent() const
    {
        QStringList lines;
        for (const Peer::Request &r : service.requests())
            lines << QString::fromLatin1(r.method + ' ' + r.target);
        return lines;
    }
    // A finished take in the staging folder with its sidecar.
    Recording stage(const QString &id)
    {
        Recording r = Recording::fromJson(recordingJson(id, u"Take "_s + id));
        r.filePath = QDir(stagingFolder()).filePath(id + u".mp3"_s);
        QFile file(*r.filePath);
        // A short write counts as a failure too. The helper returns a value and cannot leave the
        // test through a QtTest macro, so it aborts the run instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(5000, 'a')) != 5000)
            qFatal("cannot write the take");
        // Closing flushes the buffered bytes, so the whole file is on disk before it is staged or
        // uploaded.
        file.close();
        RecordingStaging(stagingFolder()).stage(r);
        return r;
    }
    // Asks for both the audio file and the sidecar. With isGone() asking for neither, a take of
    // which just one of the two is left fails both checks.
    static bool isStaged(const Recording &r)
    {
        return QFileInfo::exists(*r.filePath) && QFileInfo::exists(RecordingStaging::sidecarPath(*r.filePath));
    }
    static bool isGone(const Recording &r)
    {
        return !QFileInfo::exists(*r.filePath) && !QFileInfo::exists(RecordingStaging::sidecarPath(*r.filePath));
    }
};

// The first GET of the list waits until the test answers it.
struct HeldList
{
    // Null until the request has arrived, which is what tests wait for, and null again if the
    // writer is deleted.
    QPointer<ResponseWriter> writer;
    // Must be called after the writer has arrived. The length header is taken from the body, so
    // the client knows where the answer ends.
    void answer(const QByteArray &status, const QByteArray &body)
    {
        writer->writeHead(status.toInt(), {{"Content-Type", "application/json"},
                                           {"Content-Length", QByteArray::number(body.size())}});
        writer->write(body);
        writer->close();
    }
};

} // namespace

// Each test builds its own Fixture, so tokens, requests and staged files do not carry over from
// one to the next.
class TestRecordingsLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An older answer, list or failure, never overwrites what a newer load published.
    void aSupersededLoadPublishesNothing_data()
    {
        QTest::addColumn<QByteArray>("olderStatus");
        QTest::newRow("older list") << QByteArray("200");
        QTest::newRow("older failure") << QByteArray("500");
    }
    void aSupersededLoadPublishesNothing()
    {
        QFETCH(QByteArray, olderStatus);
        Fixture f;
        f.signInSettled();
        HeldList held;
        bool first = true;
        // This handler takes over the list path from the one the fixture installed. The exchange
        // gives true once, so the first GET is held open and each later one gets the list with
        // "new" at once.
        f.service.route("GET", u"/api/recordings"_s, [&](const Peer::Request &) {
            if (std::exchange(first, false))
                return Peer::Reply::streamed([&held](ResponseWriter *w) { held.writer = w; });
            return Peer::Reply::json(200, listJson({recordingJson(u"new"_s)}));
        });
        // start() sets the load going without waiting for its end, unlike await(), which lets a
        // second load overlap it.
        const auto older = start(f.library()->load());
        // The older request must have reached the service before the newer load begins; otherwise
        // the newer one could be the request that is held.
        QTRY_VERIFY(held.writer);
        await(f.library()->load());
        QCOMPARE(f.library()->state().valueOrNull()->constFirst().id, u"new"_s);

        // Watched from here on, after the newer list was published, so that any signal counted
        // comes from the late answer.
        QSignalSpy published(f.library(), &NotifierBase::stateChanged);
        held.answer(olderStatus, listJson({recordingJson(u"old"_s)}));
        // The older load still finishes, and without an error even when its answer is a 500:
        // nobody waiting for it is left hanging or told of a failure that no longer matters.
        QTRY_VERIFY(older->done);
        QVERIFY(!older->error);
        QCOMPARE(published.size(), 0);
        QCOMPARE(f.library()->state().valueOrNull()->constFirst().id, u"new"_s);
    }

    void aFailedLoadIsPublishedAndAFailedFolderLoadKeepsTheTree()
    {
        Fixture f;
        f.signInSettled();
        QCOMPARE(f.folders()->state().folders().size(), 1);
        f.service.route("GET", u"/api/recordings"_s, Peer::Reply::json(503, "{}"));
        // The call itself completes normally on a 503; the failure is found in the state.
        await(f.library()->load());
        QVERIFY(f.library()->state().hasError());
        QCOMPARE(f.library()->state().errorMessage(), u"HTTP 503"_s);

        f.recordings.folderListStatus = 500;
        // Has to be set before the load that logs the warning. QtTest fails the test if the
        // message does not come, so this also checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, "folders load failed: HTTP 500");
        await(f.folders()->load());
        QCOMPARE(f.folders()->state().folders().size(), 1);
    }

    void searchAsksOnlyForTwoCharactersOrMore_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asked"); // the query sent; empty: nothing sent
        // Four characters as typed but one after trimming, and the trimmed text is what counts.
        QTest::newRow("one character") << true << u"  a "_s << QString();
        QTest::newRow("two") << true << u"ab"_s << u"ab"_s;
        QTest::newRow("trimmed") << true << u"  late jazz "_s << u"late jazz"_s;
        // Long enough to be sent, so being signed out is the one reason for nothing to go out.
        QTest::newRow("signed out") << false << u"jazz"_s << QString();
    }
    void searchAsksOnlyForTwoCharactersOrMore()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, text);
        QFETCH(QString, asked);
        Fixture f;
        if (signedIn)
            f.signInSettled();
        const QList<RecordingSearchHit> hits = await(f.library()->search(text));
        const QList<Peer::Request> sent = f.service.requestsTo(u"/api/recordings/search"_s);
        QCOMPARE(sent.size(), asked.isEmpty() ? 0 : 1);
        QCOMPARE(hits.size(), asked.isEmpty() ? 0 : 1);
        // The space in "late jazz" is encoded in the URL; full decoding gives back the plain text
        // to compare.
        if (!asked.isEmpty())
            QCOMPARE(sent.constFirst().query.queryItemValue(u"q"_s, QUrl::FullyDecoded), asked);
    }

    void signedOutChangesFailWithoutSending()
    {
        Fixture f;
        // Signed out, a load gives an empty list as its value, not an error.
        await(f.library()->load());
        QVERIFY(f.library()->state().valueOrNull()->isEmpty());
        await(f.folders()->load());
        QVERIFY(f.folders()->state().isEmpty());
        // With no ids there is nothing to change, so the result is 0 even signed out, while the
        // same call with one id fails below.
        QCOMPARE(await(f.library()->bulk({}, {})), 0);

        // Kept as functions so that each change starts in its own turn. The shared outcome base
        // lets calls with different result types stand in one list.
        const QList<std::function<std::shared_ptr<OutcomeBase>()>> changes{
            [&]() { return start(f.library()->bulk({u"r1"_s}, {})); },
            [&]() { return start(f.library()->updateRecording(u"r1"_s, {})); },
            [&]() { return start(f.library()->deleteRecording(u"r1"_s)); },
            [&]() { return start(f.library()->cropRecording(u"r1"_s, 0, 1)); },
            [&]() { return start(f.folders()->create(u"N"_s, std::nullopt)); },
            [&]() { return start(f.folders()->rename(u"f1"_s, u"N"_s)); },
            [&]() { return start(f.folders()->move(u"f1"_s, std::nullopt)); },
            [&]() { return start(f.folders()->remove(u"f1"_s, true)); },
        };
        for (const auto &change : changes) {
            const auto outcome = change();
            QTRY_VERIFY(outcome->done);
            QCOMPARE(outcome->errorMessage(), u"Not logged in"_s);
        }
        // The record was never cleared in this test, so this covers the two loads and the empty
        // bulk change as well.
        QVERIFY(f.service.requests().isEmpty());
    }

    void changesReloadTheListAndRefusalsStopBeforeIt()
    {
        Fixture f;
        f.signInSettled();
        RecordingBulkChange toFolder;
        toFolder.folderId = u"f1"_s;
        QCOMPARE(await(f.library()->bulk({u"r1"_s, u"r2"_s}, toFolder)), 2);
        RecordingChange title;
        title.trackTitle = u"T"_s;
        await(f.library()->updateRecording(u"r1"_s, title));
        await(f.library()->deleteRecording(u"r1"_s));
        QCOMPARE(await(f.library()->cropRecording(u"r1"_s, 1, 2)).trackTitle, u"Cut"_s);
        // Each change is followed by exactly one GET of the list. It is compared without waiting,
        // so the reload has been sent by the time the change completes.
        QCOMPARE(f.sent(), (QStringList{u"POST /api/recordings/bulk"_s, u"GET /api/recordings"_s,
                                        u"PATCH /api/recordings/r1"_s, u"GET /api/recordings"_s,
                                        u"DELETE /api/recordings/r1"_s, u"GET /api/recordings"_s,
                                        u"POST /api/recordings/r1/crop"_s, u"GET /api/recordings"_s}));

        f.service.clearRequests();
        // Changes are now refused while the list would still answer 200, so a missing GET below
        // means that no reload was tried.
        f.recordings.changeStatus = 409;
        const auto refused = start(f.library()->bulk({u"r1"_s}, toFolder));
        QTRY_VERIFY(refused->done);
        // The error carries the status and the raw body of the answer.
        QCOMPARE(refused->errorMessage(), u"HTTP 409: {\"error\":\"refused\"}"_s);
        QCOMPARE(f.sent(), QStringList{u"POST /api/recordings/bulk"_s});
    }

    void folderChangesSendWhatChangedAndDeletingReloadsBothLists()
    {
        Fixture f;
        f.signInSettled();
        QCOMPARE(await(f.folders()->create(u"New"_s, u"f1"_s)).id, u"f2"_s);
        await(f.folders()->rename(u"f1"_s, u"Old"_s));
        // No parent is sent as an explicit null, which moves the folder to the top level; leaving
        // the key out would say nothing about the parent.
        await(f.folders()->move(u"f1"_s, std::nullopt));
        await(f.folders()->move(u"f1"_s, u"f9"_s));
        const QList<Peer::Request> sent = f.service.requests();
        QStringList bodies;
        // Reloads are mixed in with the changes, so the GET requests are skipped.
        for (const Peer::Request &r : sent)
            if (r.method != "GET")
                bodies << QString::fromUtf8(r.body);
        // Compared as exact text. A rename sends the name alone and a move the parent alone, so
        // neither one touches the other field.
        QCOMPARE(bodies, (QStringList{uR"({"name":"New","parentId":"f1"})"_s, uR"({"name":"Old"})"_s,
                                      uR"({"parentId":null})"_s, uR"({"parentId":"f9"})"_s}));
        // One reload of the folders for each of the four changes.
        QCOMPARE(f.fetches(u"/api/recordings/folders"_s), 4);

        f.service.clearRequests();
        QCOMPARE(await(f.folders()->remove(u"f1"_s, true)), 3);
        // Recordings are deleted along with the folder, so their list is reloaded too, after the
        // folders.
        QCOMPARE(f.sent(), (QStringList{u"DELETE /api/recordings/folders/f1?mode=delete"_s,
                                        u"GET /api/recordings/folders"_s, u"GET /api/recordings"_s}));
    }

    void anUploadedRecordingLeavesTheStagingFolder()
    {
        Fixture f;
        f.signInSettled();
        const Recording take = f.stage(u"r7"_s);
        // Staged after sign-in: the library learns of it when it is handed over or reloads.
        await(f.library()->load());
        QCOMPARE(f.library()->pendingUploads(), 1);
        f.service.clearRequests();
        // Created after the load above, whose change of the count must not be included.
        QSignalSpy pending(f.library(), &RecordingsLibraryNotifier::pendingUploadsChanged);

        await(f.library()->uploadRecording(take));
        QVERIFY(Fixture::isGone(take));
        QCOMPARE(f.sent(), (QStringList{u"PUT /api/recordings/r7"_s, u"GET /api/recordings"_s}));
        // The service took this entry from the metadata part of the PUT, so finding it here shows
        // that the metadata was sent and the list was read again afterwards.
        QCOMPARE(f.library()->state().valueOrNull()->constFirst().id, u"r7"_s);
        QCOMPARE(f.library()->pendingUploads(), 0);
        // The count goes from 1 to 0 in one step, with no signal in between.
        QCOMPARE(pending.size(), 1);

        // Nothing to send signed out or without a file.
        Recording elsewhere = take;
        elsewhere.filePath.reset();
        await(f.library()->uploadRecording(elsewhere));
        f.signOut();
        const Recording later = f.stage(u"r8"_s);
        await(f.library()->uploadRecording(later));
        QVERIFY(Fixture::isStaged(later));
        QCOMPARE(f.service.requestsTo(u"/api/recordings/r8"_s).size(), 0);
    }

    void aFailedUploadStaysAndGoesAgainAfterTheNextSignIn()
    {
        Fixture f;
        f.signInSettled();
        const Recording take = f.stage(u"r7"_s);
        f.recordings.uploadStatus = 507;
        // The warning joins the status with the error text from the JSON body of the refusal.
        QTest::ignoreMessage(QtWarningMsg, "Failed to upload recording: UploadFailed(507): disk full");
        // A refused upload does not fail the call; it leaves the take where it was and counts it
        // as pending.
        await(f.library()->uploadRecording(take));
        QVERIFY(Fixture::isStaged(take));
        QCOMPARE(f.library()->pendingUploads(), 1);
        // Nothing changed on the service, so no reload follows.
        QCOMPARE(f.fetches(u"/api/recordings"_s), 0);

        f.signOut();
        // Must be set before signing in, because the sign-in itself starts the new attempt.
        f.recordings.uploadStatus = 200;
        // Drops the refused PUT from the record, so the single request counted below is the second
        // attempt.
        f.service.clearRequests();
        f.signIn();
        QTRY_VERIFY(Fixture::isGone(take));
        QTRY_COMPARE(f.library()->pendingUploads(), 0);
        QCOMPARE(f.service.requestsTo(u"/api/recordings/r7"_s).size(), 1);
        // The load of the sign-in may answer before the upload is in, with an empty list. The wait
        // goes on until a later load brings the recording.
        QTRY_VERIFY(f.library()->state().hasValue() && !f.library()->state().valueOrNull()->isEmpty());
    }

    void theSameFileIsNeverSentTwiceAtOnce()
    {
        Fixture f;
        f.signInSettled();
        const Recording take = f.stage(u"r7"_s);
        QPointer<ResponseWriter> held;
        // The PUT is left unanswered until the test writes to it, which keeps the first upload
        // under way while the others are tried.
        f.service.route("PUT", u"/api/recordings/r7"_s,
                        Peer::Reply::streamed([&held](ResponseWriter *w) { held = w; }));
        const auto first = start(f.library()->uploadRecording(take));
        const auto second = start(f.library()->uploadRecording(take));
        // A third way to the same file: the sweep over what waits in the staging folder finds it
        // too.
        const auto leftovers = start(f.library()->uploadWaiting());
        QTRY_VERIFY(held);
        // Both finish while the first upload is still open, so they skip the file instead of
        // waiting for it.
        QTRY_VERIFY(second->done && leftovers->done);
        // Still one: the file counts as pending until the service has accepted it.
        QCOMPARE(f.library()->pendingUploads(), 1);
        const QByteArray body = QJsonDocument(recordingJson(u"r7"_s)).toJson(QJsonDocument::Compact);
        held->writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(body.size())}});
        held->write(body);
        held->close();
        QTRY_VERIFY(first->done);
        QVERIFY(Fixture::isGone(take));
        QCOMPARE(f.service.requestsTo(u"/api/recordings/r7"_s).size(), 1);
    }

    void startUpLoadsBothListsAndSendsLeftoversOnceSignedIn()
    {
        Fixture f;
        // Staged before the library is first read, like a take left over from an earlier run.
        const Recording take = f.stage(u"r7"_s);
        f.signIn();
        const QList<StartupStep> steps = defaultStartupSteps();
        const auto step = std::find_if(steps.cbegin(), steps.cend(),
                                       [](const StartupStep &s) { return s.name == u"recordings library"; });
        // Guards the use of the iterator below if no step has this name.
        QVERIFY(step != steps.cend());
        await(step->run(*f.registry));
        QTRY_VERIFY(Fixture::isGone(take));
        QTRY_COMPARE(f.library()->pendingUploads(), 0);
        // At least one, not exactly one: the sign-in, the start-up step and the finished upload
        // can each cause a load.
        QVERIFY(f.fetches(u"/api/recordings"_s) >= 1);
        QVERIFY(f.fetches(u"/api/recordings/folders"_s) >= 1);
        QCOMPARE(f.service.requestsTo(u"/api/recordings/r7"_s).size(), 1);
        // There may be no value yet, and then the size is taken as 0 so that the wait goes on
        // instead of reading through null.
        QTRY_COMPARE(f.library()->state().valueOrNull() ? f.library()->state().valueOrNull()->size() : 0, 1);
    }
};

// Runs with a QCoreApplication, which gives timers and sockets their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestRecordingsLibrary)
#include "tst_recordings_library.moc"
