// The recordings screen on a scripted service: folders and breadcrumb, local filter plus the
// service's search, selection with bulk actions, folder actions, sort kept in the preferences.
#include "account/account_providers.h"
#include "catalogue_fixture.h"
#include "recording/recordings_screen_model.h"

#include <QJsonArray>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// A null folder puts the recording at the top level. The first 17 characters of startedAt reach up
// to the seconds, so 07:00:00.000Z ends at 07:00:59.000Z. Entries in extra are inserted last and
// replace a default of the same name.
QJsonObject rec(const QString &id, const QString &title, const QString &startedAt, const QJsonValue &folder = QJsonValue(),
                const QJsonObject &extra = {})
{
    QJsonObject r{{QStringLiteral("id"), id},
                  {QStringLiteral("trackTitle"), title},
                  {QStringLiteral("stationName"), QStringLiteral("Melody FM")},
                  {QStringLiteral("startedAt"), startedAt},
                  {QStringLiteral("endedAt"), startedAt.left(17) + QStringLiteral("59.000Z")},
                  {QStringLiteral("fileSize"), 1048576},
                  {QStringLiteral("folderId"), folder}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

QJsonObject folder(const QString &id, const QString &name, const QJsonValue &parent = QJsonValue())
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("parentId"), parent}};
}

// The listener's recordings and folders as the scripted service keeps them.
struct Library
{
    // r1 and r2 lie at the top level, r3 in f1 and r4 in f2, which is itself inside f1. Only r1
    // has a tag and an artist; the filter and sort tests rely on that.
    QJsonArray recordings{
        rec(QStringLiteral("r1"), QStringLiteral("Morning Jazz"), QStringLiteral("2026-12-16T07:00:00.000Z"), QJsonValue(),
            {{QStringLiteral("tags"), QJsonArray{QStringLiteral("Jazz")}}, {QStringLiteral("artist"), QStringLiteral("Trio")}}),
        rec(QStringLiteral("r2"), QStringLiteral("Evening News"), QStringLiteral("2026-12-16T18:00:00.000Z")),
        rec(QStringLiteral("r3"), QStringLiteral("Live Set"), QStringLiteral("2026-12-15T21:00:00.000Z"), QStringLiteral("f1")),
        rec(QStringLiteral("r4"), QStringLiteral("Deep Cut"), QStringLiteral("2026-12-14T21:00:00.000Z"), QStringLiteral("f2")),
    };
    // "archive" is in lower case on purpose: it must sort before "Live", which a plain comparison
    // by character code would reverse.
    QJsonArray folders{folder(QStringLiteral("f1"), QStringLiteral("Live")),
                       folder(QStringLiteral("f2"), QStringLiteral("Inner"), QStringLiteral("f1")),
                       folder(QStringLiteral("f3"), QStringLiteral("archive"))};
    // Search does not look at the recordings; it returns this text as it stands, so a test decides
    // which hits come back.
    QByteArray searchAnswer = "[]";
    int bulkStatus = 200;

    // The handlers capture this and read the members on each request, so a test can change
    // bulkStatus or the lists after installing and the next answer follows. The Library must stay
    // in place while requests arrive.
    void install(UiFixture &f)
    {
        f.service.route("GET", QStringLiteral("/api/recordings"), [this](const Peer::Request &) {
            return Peer::Reply::json(200, QJsonDocument(recordings).toJson(QJsonDocument::Compact));
        });
        f.service.route("GET", QStringLiteral("/api/recordings/folders"), [this](const Peer::Request &) {
            return Peer::Reply::json(200, QJsonDocument(folders).toJson(QJsonDocument::Compact));
        });
        f.service.route("GET", QStringLiteral("/api/recordings/search"),
                        [this](const Peer::Request &) { return Peer::Reply::json(200, searchAnswer); });
        f.service.route("POST", QStringLiteral("/api/recordings/bulk"), [this](const Peer::Request &request) {
            // A failing status answers before anything is touched, so the recordings stay as they
            // were and a test can retry the same selection.
            if (bulkStatus != 200)
                return Peer::Reply::json(bulkStatus, "{\"error\": \"the shelf is full\"}");
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QJsonArray ids = body.value(QLatin1String("ids")).toArray();
            int applied = 0;
            // Runs from the end because removeAt() shifts the later entries down; going forwards
            // would skip the entry after each removed one.
            for (qsizetype i = recordings.size() - 1; i >= 0; --i) {
                QJsonObject r = recordings.at(i).toObject();
                if (!ids.contains(r.value(QLatin1String("id"))))
                    continue;
                ++applied;
                if (body.value(QLatin1String("delete")).toBool()) {
                    recordings.removeAt(i);
                } else {
                    r.insert(QStringLiteral("folderId"), body.value(QLatin1String("set")).toObject().value(QLatin1String("folderId")));
                    // toObject() gave a copy, so the changed recording has to be written back into
                    // the array.
                    recordings.replace(i, r);
                }
            }
            return Peer::Reply::json(200, QStringLiteral("{\"applied\": %1}").arg(applied).toUtf8());
        });
        f.service.route("POST", QStringLiteral("/api/recordings/folders"), [this](const Peer::Request &request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // The id comes from the list's length: with the three default folders the new one is
            // f4. This stays unique because no route here removes a folder.
            const QJsonObject made = folder(QStringLiteral("f%1").arg(folders.size() + 1),
                                            body.value(QLatin1String("name")).toString(), body.value(QLatin1String("parentId")));
            folders.append(made);
            return Peer::Reply::json(200, QJsonDocument(made).toJson(QJsonDocument::Compact));
        });
    }
};

void signIn(UiFixture &f)
{
    // Writes the tokens straight into the store, so no login exchange has to be scripted.
    f.registry->read(storeProvider.notifier())->setOidcTokens(QStringLiteral("access"), std::nullopt, QStringLiteral("refresh"));
    f.ui->settle();
}

RecordingsScreenModel *screenOf(UiFixture &f)
{
    // Gives null when no item of that name exists or it has another type. The helpers below use
    // the result unchecked, so the screen must be loaded first.
    return qobject_cast<RecordingsScreenModel *>(f.ui->find(QStringLiteral("recordingsScreenModel")));
}

// The rows as shown: "folder:Live", "rec:Morning Jazz", "divider".
QStringList rowsOf(UiFixture &f)
{
    // Reads the rows from the model, not from the items on screen, so a click on a row still needs
    // the interface to settle first.
    QStringList out;
    for (const RecordingRowsModel::Row &row : screenOf(f)->rows()->rows()) {
        switch (row.kind) {
        case RecordingRowsModel::Kind::Folder: out << QStringLiteral("folder:") + row.title; break;
        case RecordingRowsModel::Kind::Recording: out << QStringLiteral("rec:") + row.title; break;
        case RecordingRowsModel::Kind::Divider: out << QStringLiteral("divider"); break;
        }
    }
    return out;
}

void typeFilter(UiFixture &f, const QString &text)
{
    QQuickItem *field = f.ui->item(QStringLiteral("recordingsFilter"));
    // A failed QVERIFY returns from this helper only; the test that called it goes on and is
    // marked as failed.
    QVERIFY(field);
    // Clears the field and the model's filter, so text from an earlier call does not end up in
    // front of the new text. The click then gives the field the keyboard for typeText().
    field->setProperty("text", QString());
    screenOf(f)->setFilterText(QString());
    QVERIFY(f.ui->click(field));
    f.ui->typeText(text);
    f.ui->settle();
}

} // namespace

class TestRecordingsUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldersBreadcrumbAndBack()
    {
        UiFixture f;
        Library library;
        library.install(f);
        // The screen is loaded while signed out to see the prompt first; signing in afterwards
        // must fill the same screen without a reload.
        QVERIFY(loadScreen(f, QStringLiteral("RecordingsBody")));
        QCOMPARE(textOf(f, "recordingsEmpty"), QStringLiteral("Please log in to view recordings."));

        signIn(f);
        RecordingsScreenModel *screen = screenOf(f);
        // Folders come first, by name without regard to case, then recordings with the newest
        // first: 18:00 before 07:00. r3 and r4 are absent because they lie in folders.
        QTRY_COMPARE(rowsOf(f), (QStringList{QStringLiteral("folder:archive"), QStringLiteral("folder:Live"),
                                             QStringLiteral("rec:Evening News"), QStringLiteral("rec:Morning Jazz")}));
        // A folder counts the recordings of its subfolders too.
        QCOMPARE(screen->rows()->rows().at(1).subtitle, QStringLiteral("2 recordings"));
        // The count of 2 is r3 in Live plus r4 in Inner. At the top level there is no path to
        // show, so the breadcrumb is hidden.
        QVERIFY(!shown(f, "recordingsBreadcrumb"));

        f.ui->settle();
        QVERIFY(clickShown(f, QStringLiteral("folderRow_Live")));
        // Unlike the count, the list holds direct children only: r4 is not here, as it lies one
        // level deeper.
        QCOMPARE(rowsOf(f), (QStringList{QStringLiteral("folder:Inner"), QStringLiteral("rec:Live Set")}));
        screen->enterFolder(QStringLiteral("f2"));
        f.ui->settle();
        QVERIFY(shown(f, "recordingsBreadcrumb"));
        QCOMPARE(textOf(f, "recordingsCrumb_0"), QStringLiteral("Recordings"));
        // Crumb 0 is the top level and each folder on the path adds one, so Inner, inside Live, is
        // number 2.
        QCOMPARE(textOf(f, "recordingsCrumb_2"), QStringLiteral("Inner"));

        // Back: a selection is cleared first, then each press goes up one folder, then leaves.
        screen->toggleSelection(QStringLiteral("r4"));
        // The result tells whether the press was used up. It is false only at the last call below,
        // at the top level with nothing selected.
        QVERIFY(screen->goBack());
        QVERIFY(!screen->selectionMode());
        QCOMPARE(screen->currentFolder(), QStringLiteral("f2"));
        QVERIFY(screen->goBack());
        QCOMPARE(screen->currentFolder(), QStringLiteral("f1"));
        QVERIFY(screen->goBack());
        QCOMPARE(screen->currentFolder(), QString());
        QVERIFY(!screen->goBack());

        screen->enterFolder(QStringLiteral("f3"));
        f.ui->settle();
        QCOMPARE(textOf(f, "recordingsEmpty"), QStringLiteral("This folder is empty"));
        QVERIFY(f.ui->warnings().isEmpty());
    }

    void filterIsLocalAndTheServiceSearchFollows()
    {
        UiFixture f;
        Library library;
        library.install(f);
        // The three hits cover three cases: r4 does not match locally and must be added, r1
        // already matches through its tag and must not appear twice, and "gone" is not in the
        // library and must be dropped.
        library.searchAnswer = R"([{"id":"r4","snippet":"notes about **jazz** cuts","matchedIn":"description"},
                                   {"id":"r1","snippet":"**Jazz**"},{"id":"gone","snippet":"x"}])";
        signIn(f);
        QVERIFY(loadScreen(f, QStringLiteral("RecordingsBody")));
        RecordingsScreenModel *screen = screenOf(f);
        QTRY_VERIFY(screen->body() == RecordingsScreenModel::Body::List);
        // Filtering starts inside Live, while the expected match r1 lies at the top level, so a
        // filter covers the whole library and not just the open folder.
        screen->enterFolder(QStringLiteral("f1"));
        f.ui->settle();

        // One character filters here and asks nothing.
        typeFilter(f, QStringLiteral("j"));
        // One second is well past the 300 ms wait, so the missing request is due to the length of
        // the text and not to the delay.
        f.advance(std::chrono::seconds(1));
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/recordings/search")).size(), 0);
        QCOMPARE(rowsOf(f), QStringList{QStringLiteral("rec:Morning Jazz")});
        QVERIFY(shown(f, "recordingsSearchingEverywhere"));

        // Two characters: one search, 300 ms after the last keystroke.
        f.ui->typeText(QStringLiteral("a"));
        f.ui->settle();
        // Stops 1 ms short of the search for "ja". The "z" then starts the wait afresh, so the
        // following 300 ms bring a single request, for "jaz".
        f.advance(std::chrono::milliseconds(299));
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/recordings/search")).size(), 0);
        f.ui->typeText(QStringLiteral("z"));
        f.ui->settle();
        f.advance(std::chrono::milliseconds(300));
        QTRY_COMPARE(f.service.requestsTo(QStringLiteral("/api/recordings/search")).size(), 1);
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/recordings/search")).at(0).query.queryItemValue(QStringLiteral("q")),
                 QStringLiteral("jaz"));
        // The tag matches here; the notes' hit comes from the service, once, with its folder.
        QTRY_COMPARE(rowsOf(f), (QStringList{QStringLiteral("rec:Morning Jazz"), QStringLiteral("divider"),
                                             QStringLiteral("rec:Deep Cut")}));
        // Row 0 is the local match and row 1 the divider, so the service's hit is row 2.
        const RecordingRowsModel::Row hit = screen->rows()->rows().at(2);
        // The service marks matches with double asterisks, which become bold tags; the row has to
        // be flagged as rich text or the tags would show as letters.
        QCOMPARE(hit.subtitle, QStringLiteral("notes about <b>jazz</b> cuts"));
        QVERIFY(hit.subtitleIsRichText);
        // The label is the full path to r4's folder, parent first.
        QCOMPARE(hit.folderLabel, QStringLiteral("Live › Inner"));

        // The hits found for "jaz" belong to the old text and must not stay in the list under the
        // new one.
        typeFilter(f, QStringLiteral("zzz"));
        QCOMPARE(textOf(f, "recordingsEmpty"), QStringLiteral("No matches"));
        QVERIFY(f.ui->warnings().isEmpty());
    }

    void bulkActionsKeepTheSelectionUntilTheyWork()
    {
        UiFixture f;
        Library library;
        library.install(f);
        signIn(f);
        QVERIFY(loadScreen(f, QStringLiteral("RecordingsBody")));
        RecordingsScreenModel *screen = screenOf(f);
        QSignalSpy notices(screen, &RecordingsScreenModel::notice);
        QTRY_VERIFY(screen->body() == RecordingsScreenModel::Body::List);

        screen->toggleSelection(QStringLiteral("r1"));
        screen->toggleSelection(QStringLiteral("r2"));
        f.ui->settle();
        QVERIFY(shown(f, "recordingsSelectionCount"));
        QCOMPARE(textOf(f, "recordingsSelectionCount"), QStringLiteral("2 selected"));
        // The selection bar takes the place of the filter field while something is selected.
        QVERIFY(!shown(f, "recordingsFilter"));

        library.bulkStatus = 500;
        // Calls the model directly, without the dialog, because only the failure matters here: the
        // service's own error text is passed on and both recordings stay selected. The second
        // attempt goes through the button and its confirmation.
        screen->bulkDelete();
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("the shelf is full"));
        QCOMPARE(screen->selectionCount(), 2);

        library.bulkStatus = 200;
        QVERIFY(clickShown(f, QStringLiteral("recordingsBulkDelete")));
        QVERIFY(shown(f, "deleteRecordingsConfirm"));
        QVERIFY(clickShown(f, QStringLiteral("deleteRecordingsConfirm")));
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Deleted 2"));
        QCOMPARE(screen->selectionCount(), 0);
        // r1 and r2 were the only recordings at the top level, so just the folders are left; r3
        // and r4 were not selected and survive for the next part.
        QTRY_COMPARE(rowsOf(f), (QStringList{QStringLiteral("folder:archive"), QStringLiteral("folder:Live")}));

        // A new folder made from the picker is where the selection goes.
        screen->enterFolder(QStringLiteral("f1"));
        screen->toggleSelection(QStringLiteral("r3"));
        f.ui->settle();
        QSignalSpy created(screen, &RecordingsScreenModel::folderCreated);
        // The spaces around the name must be gone by the time the service gets it, which the check
        // on the library's last folder confirms.
        screen->createFolder(QStringLiteral("  Best of  "), QStringLiteral("f1"), QStringLiteral("picker"));
        QTRY_COMPARE(created.size(), 1);
        // The signal's argument 1 is the id the service gave the new folder, here f4. Moving can
        // only start once it has arrived.
        const QString made = created.at(0).at(1).toString();
        QCOMPARE(library.folders.last().toObject().value(QLatin1String("name")).toString(), QStringLiteral("Best of"));
        screen->bulkMove(made);
        // The last notice still reads "Deleted 2" right after the call, so the text is polled
        // until the move has been answered.
        QTRY_COMPARE(notices.last().at(0).toString(), QStringLiteral("Moved 1"));
        // The open folder is still Live: r3 has left it for the new folder, and the two subfolders
        // stand in order of name.
        QTRY_COMPARE(rowsOf(f), (QStringList{QStringLiteral("folder:Best of"), QStringLiteral("folder:Inner")}));
        QVERIFY(f.ui->warnings().isEmpty());
    }

    // Cancel is the default of every delete dialog; it comes after the delete button in the
    // button row, which must not take the keyboard from it.
    void returnInADeleteDialogCancels()
    {
        UiFixture f({}, {420, 900});
        Library library;
        // With no folders every row is a recording, so the menu buttons can be counted. r3 and r4
        // still name folders that are not in the list and are not shown, which leaves 2.
        library.folders = QJsonArray();
        library.install(f);
        signIn(f);
        QVERIFY(loadScreen(f, QStringLiteral("RecordingsBody")));
        QTRY_COMPARE(shownItems(f, QStringLiteral("recordingMenuButton")).size(), 2);
        QVERIFY(clickShown(f, QStringLiteral("recordingMenuButton")));
        f.ui->settle(300);
        QVERIFY(clickShown(f, QStringLiteral("recordingDelete")));
        f.ui->settle(300);
        QVERIFY(shown(f, "deleteRecordingConfirm"));
        // The key goes to whatever has the keyboard, with no click beforehand, so this checks the
        // dialog's initial focus.
        f.ui->pressKey(Qt::Key_Return);
        f.ui->settle(300);
        QVERIFY(!shown(f, "deleteRecordingConfirm"));
        // r2 started at 18:00 and is the first row in the default order. No request names it, and
        // the library below still has all 4 recordings.
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/recordings/r2")).size(), 0);
        QCOMPARE(library.recordings.size(), 4);
    }

    void sortIsKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("first");
        QTest::newRow("nothing stored: newest") << QString() << "rec:Evening News";
        // Only r1 has an artist, so it leads even though r2 is newer.
        QTest::newRow("artist: those with one first") << "artist" << "rec:Morning Jazz";
        // An unknown stored name falls back to newest and is no error.
        QTest::newRow("a sort that no longer exists") << "loudest" << "rec:Evening News";
    }
    void sortIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, first);
        UiFixture f;
        Library library;
        library.folders = QJsonArray();
        library.install(f);
        // An empty value stands for a missing key, so nothing is written at all. The preference is
        // set before the screen loads, so the screen opens with it.
        if (!stored.isEmpty())
            f.preferences->setValue(QStringLiteral("recordings.sort"), stored);
        signIn(f);
        QVERIFY(loadScreen(f, QStringLiteral("RecordingsBody")));
        RecordingsScreenModel *screen = screenOf(f);
        QTRY_VERIFY(screen->body() == RecordingsScreenModel::Body::List);
        QCOMPARE(rowsOf(f).value(0), first);
        // sort() returns a plain int, hence the casts of the enum values.
        QCOMPARE(screen->sort(), stored == QLatin1String("artist") ? int(RecordingSort::artist) : int(RecordingSort::newest));

        screen->setSort(int(RecordingSort::title));
        f.ui->settle();
        QCOMPARE(rowsOf(f), (QStringList{QStringLiteral("rec:Evening News"), QStringLiteral("rec:Morning Jazz")}));
        // The sort is stored by its name and not its number, the same form in which the rows above
        // supply "artist".
        QCOMPARE(f.preferences->value(QStringLiteral("recordings.sort")).value_or(QVariant()).toString(), QStringLiteral("title"));
    }
};

QTEST_MAIN(TestRecordingsUi)
#include "tst_recordings_ui.moc"
