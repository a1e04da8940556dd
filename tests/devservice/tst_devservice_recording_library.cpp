/*
 * Drives the recordings part of the service over HTTP as two listeners: Ada owns most of the data,
 * and Bo shows that one listener's requests neither see nor touch the other's. A typical test
 * stores its own recordings and folders, sends a change, then reads the lists, the audio or the
 * stored files back to see what really happened. The service runs once for the class and earlier
 * data is not cleared, so tests look up their own ids or compare before and after. The order
 * counts too: Bo's folders are expected to be empty until the last test, which deletes his
 * account.
 */
#include "recordings_fixture.h"

#include <QTest>
#include <QUrlQuery>

using namespace wavelorn;
using namespace wavelorn::testing;

// The listener's library: changes, bulk changes, folders, search and deletion.
class TestDevServiceRecordingLibrary : public QObject
{
    Q_OBJECT

    RecordingsFixture m_fx;
    QString m_searched; // the recording with a text in every field search looks at

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fx.start());
        // Each field gets words of its own, so that a search row can tell which field was matched.
        // The station is not set here and comes from recordingMetadata.
        QJsonObject fields = recordingMetadata(QStringLiteral("Solo Saxophone Night"));
        fields.insert(QStringLiteral("artist"), QStringLiteral("The Modern Jazz Quartet"));
        fields.insert(QStringLiteral("album"), QStringLiteral("100% Live"));
        fields.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("bossanova")});
        // Long enough, with the searched word well inside, that the snippet has to be cut at both
        // ends.
        fields.insert(QStringLiteral("description"),
                      QStringLiteral("A long evening that was recorded in one take during the Zanzibar club session after the "
                                     "main concert had ended and the crowd went home."));
        m_searched = m_fx.storedId(fields, m_fx.ada());
        // Bait for the underscore row: if "_" worked as a one-character wildcard, "a_b" would find
        // "a-b" here.
        m_fx.stored(recordingMetadata(QStringLiteral("Side a-b")), m_fx.ada());
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_fx.stop(), 0);
    }

    void aRecordingIsChanged()
    {
        const QJsonObject fields = with(recordingMetadata(QStringLiteral("Before")), "description", QStringLiteral("old"));
        const QString id = m_fx.storedId(fields, m_fx.ada());
        const QString into = m_fx.folder(QStringLiteral("Changed ones"), QJsonValue::Null, m_fx.ada());
        // The last two keys are not the listener's to change. They are sent along with valid ones
        // to show that they are ignored and do not cause the request to be refused.
        const QJsonObject change{{QStringLiteral("trackTitle"), QStringLiteral("After")},
                                 {QStringLiteral("artist"), QStringLiteral("Miles Davis")},
                                 {QStringLiteral("album"), QStringLiteral("Kind of Blue")},
                                 {QStringLiteral("stationName"), QStringLiteral("Jazz FM")},
                                 {QStringLiteral("description"), QStringLiteral("Side two,\nfirst track")},
                                 {QStringLiteral("tags"), QJsonArray{QStringLiteral("modal"), QStringLiteral("1959")}},
                                 {QStringLiteral("folderId"), into},
                                 {QStringLiteral("codec"), QStringLiteral("FLAC")},
                                 {QStringLiteral("filePath"), QStringLiteral("/etc/passwd")}};
        const HttpResponse r = m_fx.call("PATCH", QStringLiteral("/api/recordings/") + id, encoded(change), m_fx.ada());
        QCOMPARE(r.status, 200);
        const QJsonObject changed = jsonObject(r);
        for (const char *key : {"trackTitle", "artist", "album", "stationName", "description", "tags", "folderId"})
            QCOMPARE(changed[QLatin1String(key)], change[QLatin1String(key)]);
        // The request said FLAC; the codec describes the stored audio and stays as it was.
        QCOMPARE(changed[QStringLiteral("codec")].toString(), QStringLiteral("MP3"));
        QVERIFY(!changed.contains(QStringLiteral("filePath")));
        // Had filePath been taken over, this would no longer return the fixture's MP3.
        QCOMPARE(m_fx.audio(id, m_fx.ada()).body, m_fx.mp3());

        // An explicit null moves the recording to the root, whereas a missing key leaves a field
        // alone: trackTitle is not in this body and remains "After".
        const QByteArray toTheRoot("{\"folderId\": null}");
        const HttpResponse toRoot = m_fx.call("PATCH", QStringLiteral("/api/recordings/") + id, toTheRoot, m_fx.ada());
        QCOMPARE(toRoot.status, 200);
        QVERIFY(jsonObject(toRoot)[QStringLiteral("folderId")].isNull());
        QCOMPARE(jsonObject(toRoot)[QStringLiteral("trackTitle")].toString(), QStringLiteral("After"));
    }

    void badChangesAreRefused_data()
    {
        QTest::addColumn<QString>("id"); // empty: an existing recording
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The body is valid here, so the 404 can only come from the id. The remaining rows pair an
        // existing recording with a bad body and expect 400.
        QTest::newRow("no such recording") << newRecordingId() << QByteArray("{\"trackTitle\": \"x\"}") << 404;
        // The id is well formed but belongs to no folder; the next row sends one that is not even
        // an id. Both count as faults of the body, hence 400 and not 404.
        QTest::newRow("a folder of no one") << QString() << encoded({{QStringLiteral("folderId"), newRecordingId()}}) << 400;
        QTest::newRow("a folder id that is no id") << QString() << QByteArray("{\"folderId\": \"../x\"}") << 400;
        QTest::newRow("title not a text") << QString() << QByteArray("{\"trackTitle\": 7}") << 400;
        QTest::newRow("tags not a list") << QString() << QByteArray("{\"tags\": \"a,b\"}") << 400;
        QTest::newRow("a tag not a text") << QString() << QByteArray("{\"tags\": [1]}") << 400;
        // 501 characters are refused, so the longest title allowed is at most 500.
        QTest::newRow("title too long") << QString() << encoded({{QStringLiteral("trackTitle"), QString(501, QLatin1Char('t'))}}) << 400;
        QTest::newRow("not JSON") << QString() << QByteArray("{\"trackTitle\"") << 400;
    }

    void badChangesAreRefused()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QJsonObject before;
        // The recording is made here and not in the data function, so each row gets a fresh one,
        // and the stored answer serves as the reference for the comparison below.
        if (id.isEmpty()) {
            before = m_fx.stored(recordingMetadata(QStringLiteral("Unchanged")), m_fx.ada());
            id = before[QStringLiteral("id")].toString();
        }
        const HttpResponse r = m_fx.call("PATCH", QStringLiteral("/api/recordings/") + id, body, m_fx.ada());
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // A refused change must leave no trace, so the entire entry is compared and not just the
        // field that was sent. For the unknown id nothing in the list matches and the loop
        // compares nothing.
        for (const QJsonValue &item : m_fx.list(m_fx.ada()))
            if (item[QStringLiteral("id")].toString() == id)
                QCOMPARE(item.toObject(), before);
    }

    void bulkChangesCountWhatChanged()
    {
        const QJsonObject tagged = with(recordingMetadata(QStringLiteral("Bulk A")), "tags", QJsonArray{QStringLiteral("old")});
        const QString a = m_fx.storedId(tagged, m_fx.ada());
        const QString b = m_fx.storedId(recordingMetadata(QStringLiteral("Bulk B")), m_fx.ada());
        const QString theirs = m_fx.storedId(recordingMetadata(QStringLiteral("Bo's bulk")), m_fx.bo());
        const QString box = m_fx.folder(QStringLiteral("Box"), QJsonValue::Null, m_fx.ada());
        // Five ids of which only the first two are Ada's. Bo's recording, an unknown id and a
        // malformed one are passed over without failing the request, so no count below goes above
        // 2.
        const QJsonArray ids{a, b, theirs, newRecordingId(), QStringLiteral("not-an-id")};
        const auto bulk = [&](const QJsonObject &body) {
            return m_fx.call("POST", QStringLiteral("/api/recordings/bulk"), encoded(body), m_fx.ada());
        };
        // The default of -1 keeps an error answer without "applied" from passing as a count of 0.
        const auto applied = [&](const QJsonObject &body) { return jsonObject(bulk(body))[QStringLiteral("applied")].toInt(-1); };
        const auto move = [&](const QJsonValue &to) {
            return QJsonObject{{QStringLiteral("ids"), ids}, {QStringLiteral("set"), QJsonObject{{QStringLiteral("folderId"), to}}}};
        };
        const auto tag = [&](const QJsonArray &tags) {
            return QJsonObject{{QStringLiteral("ids"), ids}, {QStringLiteral("set"), QJsonObject{{QStringLiteral("addTags"), tags}}}};
        };

        // The count is of recordings changed, not of ids found: the first move changes both, and
        // the same move again changes none.
        QCOMPARE(applied(move(box)), 2);
        QCOMPARE(applied(move(box)), 0);
        // Tags are compared without regard to case. A has "old", so "OLD" adds nothing and only
        // "new" is appended; B has neither and gains both. Each recording changed, which makes 2.
        QCOMPARE(applied(tag({QStringLiteral("new"), QStringLiteral("OLD")})), 2);
        QCOMPARE(applied(tag({QStringLiteral("new")})), 0);
        for (const QJsonValue &item : m_fx.list(m_fx.ada())) {
            const QString id = item[QStringLiteral("id")].toString();
            if (id == a)
                QCOMPARE(item[QStringLiteral("tags")].toArray(), (QJsonArray{QStringLiteral("old"), QStringLiteral("new")}));
            if (id == a || id == b)
                QCOMPARE(item[QStringLiteral("folderId")].toString(), box);
        }
        // Both recordings are in the box at this point, so moving them to the root changes 2
        // again.
        QCOMPARE(applied(move(QJsonValue::Null)), 2);
        // Unlike a bad id in the list, a bad target fails the entire request. So do a body with
        // neither "set" nor "delete" and "ids" given as a text instead of a list.
        QCOMPARE(bulk(move(newRecordingId())).status, 400);
        QCOMPARE(bulk({{QStringLiteral("ids"), ids}}).status, 400);
        QCOMPARE(bulk({{QStringLiteral("ids"), QStringLiteral("all")}, {QStringLiteral("delete"), true}}).status, 400);

        QCOMPARE(applied({{QStringLiteral("ids"), ids}, {QStringLiteral("delete"), true}}), 2);
        // Deletion is checked in the storage as well as through the API: the files are gone and
        // the audio answers 404.
        QCOMPARE(m_fx.filesOf(a), QStringList());
        QCOMPARE(m_fx.filesOf(b), QStringList());
        QCOMPARE(m_fx.audio(a, m_fx.ada()).status, 404);
        // Bo's id was in the list that Ada deleted, yet his recording is still there.
        QVERIFY(idsOf(m_fx.list(m_fx.bo())).contains(theirs));
    }

    void foldersFormATreeWithoutCycles()
    {
        // The spaces around the name are trimmed: the listing below shows "Jazz". The three
        // folders form a chain, top above mid above low.
        const QString top = m_fx.folder(QStringLiteral("  Jazz  "), QJsonValue::Null, m_fx.ada());
        const QString mid = m_fx.folder(QStringLiteral("Bebop"), top, m_fx.ada());
        const QString low = m_fx.folder(QStringLiteral("Parker"), mid, m_fx.ada());
        QJsonObject listed;
        for (const QJsonValue &f : m_fx.folders(m_fx.ada()))
            if (f[QStringLiteral("id")].toString() == top)
                listed = f.toObject();
        // Comparing the full object also fixes its shape: exactly these three keys, with an
        // explicit null as the parent of a folder at the root.
        QCOMPARE(listed, (QJsonObject{{QStringLiteral("id"), top}, {QStringLiteral("name"), QStringLiteral("Jazz")},
                                      {QStringLiteral("parentId"), QJsonValue::Null}}));

        const auto patch = [&](const QString &id, const QJsonObject &body) {
            return m_fx.call("PATCH", QStringLiteral("/api/recordings/folders/") + id, encoded(body), m_fx.ada());
        };
        const HttpResponse renamed = patch(mid, {{QStringLiteral("name"), QStringLiteral("Hard bop")}});
        QCOMPARE(renamed.status, 200);
        QCOMPARE(jsonObject(renamed)[QStringLiteral("name")].toString(), QStringLiteral("Hard bop"));
        // A rename that does not mention parentId must not move the folder.
        QCOMPARE(jsonObject(renamed)[QStringLiteral("parentId")].toString(), top);
        // Tries to put top into itself, its child and its grandchild. Each would close a loop, so
        // the check has to follow the chain of parents and not look at the direct parent alone.
        for (const QString &into : {top, mid, low}) {
            const HttpResponse cycle = patch(top, {{QStringLiteral("parentId"), into}});
            QCOMPARE(cycle.status, 409);
            QVERIFY(!jsonObject(cycle)[QStringLiteral("error")].toString().isEmpty());
        }
        // An unknown parent is a fault of the body and gives 400; an unknown folder in the path
        // gives 404.
        QCOMPARE(patch(top, {{QStringLiteral("parentId"), newRecordingId()}}).status, 400);
        QCOMPARE(patch(newRecordingId(), {{QStringLiteral("name"), QStringLiteral("x")}}).status, 404);
        // Once low is at the root it is no longer below top, so the move refused with 409 above
        // now succeeds and the chain becomes low, top, mid.
        const HttpResponse lifted = patch(low, {{QStringLiteral("parentId"), QJsonValue::Null}});
        QCOMPARE(lifted.status, 200);
        QVERIFY(jsonObject(lifted)[QStringLiteral("parentId")].isNull());
        QCOMPARE(patch(top, {{QStringLiteral("parentId"), low}}).status, 200);
        // Bo must not see Ada's folders. The exact 0 holds because he gets his first folder only
        // in the last test.
        QCOMPARE(jsonArray(m_fx.call("GET", QStringLiteral("/api/recordings/folders"), {}, m_fx.bo())).size(), 0);
    }

    void badFoldersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no name") << QByteArray("{}");
        QTest::newRow("an empty name") << QByteArray("{\"name\": \"\"}");
        // Follows from the trimming: three spaces leave an empty name.
        QTest::newRow("a blank name") << QByteArray("{\"name\": \"   \"}");
        // 101 characters are refused, so the longest name allowed is at most 100.
        QTest::newRow("a name too long") << encoded({{QStringLiteral("name"), QString(101, QLatin1Char('n'))}});
        QTest::newRow("a name not a text") << QByteArray("{\"name\": 5}");
        QTest::newRow("a parent of no one")
            << encoded({{QStringLiteral("name"), QStringLiteral("x")}, {QStringLiteral("parentId"), newRecordingId()}});
        QTest::newRow("a parent id that is no id") << QByteArray("{\"name\": \"x\", \"parentId\": \"..\"}");
    }

    void badFoldersAreRefused()
    {
        QFETCH(QByteArray, body);
        // The count is taken just before the request because earlier tests leave folders behind;
        // an absolute number would depend on which tests ran.
        const qsizetype before = m_fx.folders(m_fx.ada()).size();
        const HttpResponse r = m_fx.call("POST", QStringLiteral("/api/recordings/folders"), body, m_fx.ada());
        QCOMPARE(r.status, 400);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        QCOMPARE(m_fx.folders(m_fx.ada()).size(), before);
    }

    void deletingAFolderDeletesOrLiftsItsContents_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("delete") << QStringLiteral("delete");
        QTest::newRow("lift") << QStringLiteral("lift");
    }

    void deletingAFolderDeletesOrLiftsItsContents()
    {
        QFETCH(QString, mode);
        // Parent holds Doomed, which holds Child. One recording goes into each: Beside in Parent,
        // Direct in Doomed, Nested in Child. Doomed is the one deleted, so there is something
        // above, in and below it.
        const QString parent = m_fx.folder(QStringLiteral("Parent"), QJsonValue::Null, m_fx.ada());
        const QString doomed = m_fx.folder(QStringLiteral("Doomed"), parent, m_fx.ada());
        const QString child = m_fx.folder(QStringLiteral("Child"), doomed, m_fx.ada());
        const auto inFolder = [&](const QString &title, const QString &folderId) {
            return m_fx.storedId(with(recordingMetadata(title), "folderId", folderId), m_fx.ada());
        };
        const QString direct = inFolder(QStringLiteral("Direct"), doomed);
        const QString nested = inFolder(QStringLiteral("Nested"), child);
        const QString beside = inFolder(QStringLiteral("Beside"), parent);

        const QString path = QStringLiteral("/api/recordings/folders/") + doomed;
        // The mode has no default: with an unknown or a missing one the request is refused and
        // nothing is deleted. The valid request that follows relies on the folder still being
        // there.
        QCOMPARE(m_fx.call("DELETE", path + QStringLiteral("?mode=shred"), {}, m_fx.ada()).status, 400);
        QCOMPARE(m_fx.call("DELETE", path, {}, m_fx.ada()).status, 400);
        const HttpResponse r = m_fx.call("DELETE", path + QStringLiteral("?mode=") + mode, {}, m_fx.ada());
        QCOMPARE(r.status, 200);
        // The same request a second time finds no folder any more.
        QCOMPARE(m_fx.call("DELETE", path + QStringLiteral("?mode=") + mode, {}, m_fx.ada()).status, 404);

        // Maps each recording to its folder and, below, each folder to its parent. A null reads as
        // an empty text, just like a missing key, so absence is tested with contains() and not
        // with value().
        QHash<QString, QString> folderOf;
        for (const QJsonValue &item : m_fx.list(m_fx.ada()))
            folderOf.insert(item[QStringLiteral("id")].toString(), item[QStringLiteral("folderId")].toString());
        QHash<QString, QString> parentOf;
        for (const QJsonValue &f : m_fx.folders(m_fx.ada()))
            parentOf.insert(f[QStringLiteral("id")].toString(), f[QStringLiteral("parentId")].toString());
        QVERIFY(!parentOf.contains(doomed));
        QCOMPARE(folderOf.value(beside), parent);
        if (mode == QLatin1String("delete")) {
            // Two recordings go, Direct and Nested, so deletion reaches into subfolders. Beside
            // lies outside and was checked above for both modes.
            QCOMPARE(jsonObject(r)[QStringLiteral("deletedRecordings")].toInt(), 2);
            QVERIFY(!folderOf.contains(direct) && !folderOf.contains(nested));
            QVERIFY(!parentOf.contains(child));
            QCOMPARE(m_fx.filesOf(direct) + m_fx.filesOf(nested), QStringList());
        } else {
            QCOMPARE(jsonObject(r)[QStringLiteral("deletedRecordings")].toInt(), 0);
            // Lifting moves up only what lay directly in Doomed: Direct and Child now belong to
            // Parent, while Nested stays in Child and travels with it.
            QCOMPARE(folderOf.value(direct), parent);
            QCOMPARE(folderOf.value(nested), child);
            QCOMPARE(parentOf.value(child), parent);
            QCOMPARE(m_fx.audio(direct, m_fx.ada()).body, m_fx.mp3());
        }
    }

    void searchFindsTextAndMarksIt_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("matchedIn"); // empty: no hit
        QTest::addColumn<QString>("snippet");
        // The stars mark the match as the field spells it, not as it was typed: SAXOPHONE comes
        // back as Saxophone.
        QTest::newRow("a title, any case") << "SAXOPHONE" << "trackTitle" << "Solo **Saxophone** Night";
        // From a long text only the surroundings of the match are returned, here five whole words
        // on each side, with an ellipsis where text was cut off.
        QTest::newRow("a word deep in a long description")
            << "Zanzibar" << "description"
            << QStringLiteral("…in one take during the **Zanzibar** club session after the main…");
        // A match may be part of a word, and only the matched part is marked.
        QTest::newRow("a tag") << "bossa" << "tags" << "**bossa**nova";
        QTest::newRow("an artist") << "Quartet" << "artist" << "The Modern Jazz **Quartet**";
        QTest::newRow("the station") << "Wavelorn" << "stationName" << "**Wavelorn** FM";
        // Here "%" has to be matched as text and must appear inside the marks; read as a wildcard
        // it would not be part of the match.
        QTest::newRow("a percent sign is a percent sign") << "100%" << "album" << "**100%** Live";
        QTest::newRow("an underscore is an underscore") << "a_b" << "" << "";
        // Too short a query finds nothing, although "Solo" and "Saxophone" both start with this
        // letter. Neither this nor a blank query is an error: the status is still 200.
        QTest::newRow("one letter") << "S" << "" << "";
        QTest::newRow("blank") << "  " << "" << "";
    }

    void searchFindsTextAndMarksIt()
    {
        QFETCH(QString, q);
        QFETCH(QString, matchedIn);
        QFETCH(QString, snippet);
        QUrlQuery query;
        // QUrlQuery takes a percent sign as the start of an escape, so the text is encoded before
        // it is added: "100%" goes in as "100%25".
        query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(q)));
        const QString path = QStringLiteral("/api/recordings/search?") + query.query(QUrl::FullyEncoded);
        const HttpResponse r = m_fx.call("GET", path, {}, m_fx.ada());
        QCOMPARE(r.status, 200);
        // Other recordings may match too, as many can share a station, so the wanted one is picked
        // by id. If it is missing, hit stays empty and the comparisons below fail.
        QJsonObject hit;
        for (const QJsonValue &item : jsonArray(r))
            if (item[QStringLiteral("id")].toString() == m_searched)
                hit = item.toObject();
        if (matchedIn.isEmpty()) {
            // The complete answer must be empty, not just free of the searched recording. A title
            // containing "a_b" stored for Ada by an earlier test would break this.
            QCOMPARE(jsonArray(r), QJsonArray());
            return;
        }
        QCOMPARE(hit[QStringLiteral("matchedIn")].toString(), matchedIn);
        QCOMPARE(hit[QStringLiteral("snippet")].toString(), snippet);
        // The same query under Bo's sign-in must not return Ada's recording.
        QVERIFY(!idsOf(jsonArray(m_fx.call("GET", path, {}, m_fx.bo()))).contains(m_searched));
    }

    void deletingARecordingRemovesItsFile()
    {
        const QString id = m_fx.storedId(recordingMetadata(QStringLiteral("Short-lived")), m_fx.ada());
        // Shows that the file exists and is listed under the recording's id; without this the
        // empty list after the deletion would prove nothing.
        QCOMPARE(m_fx.filesOf(id), QStringList{id});
        const HttpResponse r = m_fx.call("DELETE", QStringLiteral("/api/recordings/") + id, {}, m_fx.ada());
        QCOMPARE(r.status, 204);
        QCOMPARE(m_fx.filesOf(id), QStringList());
        QVERIFY(!idsOf(m_fx.list(m_fx.ada())).contains(id));
        QCOMPARE(m_fx.audio(id, m_fx.ada()).status, 404);
        QCOMPARE(m_fx.call("DELETE", QStringLiteral("/api/recordings/") + id, {}, m_fx.ada()).status, 404);
    }

    // The service keeps nothing of a listener who deleted the account.
    void deletingTheAccountDeletesRecordingsAndFolders()
    {
        const HttpResponse registered = m_fx.call("POST", QStringLiteral("/api/register-oidc"), QByteArray("{}"), m_fx.bo());
        // Either answer will do: 201 for a new account, 409 if Bo already has one. What matters is
        // that there is an account to delete.
        QVERIFY(registered.status == 201 || registered.status == 409);
        // Bo needs at least one recording and one folder, or the empty lists at the end would hold
        // even if the deletion left them alone.
        const QString bos = m_fx.storedId(recordingMetadata(QStringLiteral("Bo's last")), m_fx.bo());
        QCOMPARE(m_fx.call("POST", QStringLiteral("/api/recordings/folders"), QByteArray("{\"name\": \"Bo's\"}"), m_fx.bo()).status, 201);
        const QJsonArray adas = m_fx.list(m_fx.ada());
        QCOMPARE(m_fx.call("DELETE", QStringLiteral("/api/account"), {}, m_fx.bo()).status, 200);
        // The lists below are read with this new sign-in, so their being empty shows that the data
        // is gone and not merely that an old session was refused.
        m_fx.signInBoAgain();
        QCOMPARE(m_fx.list(m_fx.bo()), QJsonArray());
        QCOMPARE(m_fx.folders(m_fx.bo()), QJsonArray());
        QCOMPARE(m_fx.filesOf(bos), QStringList());
        // Deleting Bo's account must leave Ada's list as it was, entry for entry.
        QCOMPARE(m_fx.list(m_fx.ada()), adas);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceRecordingLibrary)
#include "tst_devservice_recording_library.moc"
