// What the recordings screen lists: search vs folder, the service's extra hits, counts, texts.
#include "recording/folder_tree.h"
#include "recording/recordings_view.h"

#include <QTest>

using namespace wavelorn;

namespace {

// The number in the id sets the start time, one minute for each step from 08:00: id 1 starts at
// 08:01 and id 4 at 08:04. A higher id is therefore newer, and an id that is not a number gets
// 08:00.
Recording recording(const QString &id, const QString &title, std::optional<QString> folder = std::nullopt)
{
    Recording r;
    r.id = id;
    r.trackTitle = title;
    r.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(id.toInt() * 60);
    r.folderId = std::move(folder);
    return r;
}

RecordingFolder folder(const QString &id, const QString &name, std::optional<QString> parent = std::nullopt)
{
    return {id, name, std::move(parent)};
}

// Keeps the order of the list, so comparing the result checks the sorting along with the
// selection.
QStringList ids(const QList<Recording> &list)
{
    QStringList out;
    for (const Recording &r : list)
        out.append(r.id);
    return out;
}

} // namespace

class TestRecordingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterMatches_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty matches all") << "" << true;
        QTest::newRow("title, other case") << "MORNING" << true;
        // The match ignores case in tags as it does in titles.
        QTest::newRow("tag Jazz by jazz") << "jazz" << true;
        QTest::newRow("artist") << "quartet" << true;
        QTest::newRow("station") << "melody" << true;
        QTest::newRow("file name") << "take2" << true;
        QTest::newRow("notes are the service's to search") << "secret" << false;
        // As typed: the space is part of what must match.
        QTest::newRow("untrimmed") << " morning" << false;
    }
    void filterMatches()
    {
        QFETCH(QString, filter);
        QFETCH(bool, matches);
        // Each field holds words that no other field has, so a failing row points at the field
        // that was not searched.
        Recording r = recording(QStringLiteral("1"), QStringLiteral("Morning show"));
        r.tags = {QStringLiteral("Jazz")};
        r.artist = QStringLiteral("The Quartet");
        r.stationName = QStringLiteral("Melody FM");
        r.originalFilename = QStringLiteral("take2.mp3");
        r.description = QStringLiteral("a secret note");
        QCOMPARE(recordingMatchesFilter(r, filter), matches);
    }

    void listingOfAFolderAndOfASearch()
    {
        // Two folders at the top, a and b, and c inside a.
        const FolderTree tree({folder(QStringLiteral("a"), QStringLiteral("Live")),
                               folder(QStringLiteral("b"), QStringLiteral("archive")),
                               folder(QStringLiteral("c"), QStringLiteral("Inner"), QStringLiteral("a"))});
        // Recordings 1 and 4 are at the top level, 2 lies in a, and 3 lies deeper, in c.
        const QList<Recording> all{recording(QStringLiteral("1"), QStringLiteral("Top jazz")),
                                   recording(QStringLiteral("2"), QStringLiteral("Jazz in Live"), QStringLiteral("a")),
                                   recording(QStringLiteral("3"), QStringLiteral("Deep"), QStringLiteral("c")),
                                   recording(QStringLiteral("4"), QStringLiteral("Other"))};

        // The top level: its folders by name, its recordings newest first.
        RecordingsListing top = composeRecordingsListing(all, tree, std::nullopt, QString(), RecordingSort::newest, {}, {});
        // Folder c is left out, being inside a.
        QCOMPARE(top.folders.size(), 2);
        // "archive" comes before "Live" although a capital L has the lower character code, so the
        // names are sorted without regard to case.
        QCOMPARE(top.folders[0].name, QStringLiteral("archive"));
        // Recording 4 started at 08:04 and 1 at 08:01. The two in folders are not listed here.
        QCOMPARE(ids(top.matches), (QStringList{QStringLiteral("4"), QStringLiteral("1")}));

        // A search covers every folder and hides the folders.
        const QList<RecordingSearchHit> hits{{QStringLiteral("2"), QStringLiteral("…**Jazz**…")},
                                             {QStringLiteral("3"), QStringLiteral("in the **notes**")},
                                             {QStringLiteral("gone"), QStringLiteral("not in the library")}};
        RecordingsListing found = composeRecordingsListing(all, tree, QStringLiteral("a"), QStringLiteral("jazz"),
                                                           RecordingSort::title, hits, QStringLiteral("jazz"));
        QVERIFY(found.folders.isEmpty());
        // The search was made from inside folder a and still finds recording 1 at the top level.
        // Sorted by title, "Jazz in Live" comes before "Top jazz".
        QCOMPARE(ids(found.matches), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
        // Hit 2 is a local match already; "gone" is not in the library.
        QCOMPARE(found.extraHits.size(), 1);
        // The title "Deep" does not contain the text, so this recording is found through the
        // service's hit alone.
        QCOMPARE(found.extraHits[0].recording.id, QStringLiteral("3"));
        QCOMPARE(found.extraHits[0].snippet, QStringLiteral("in the **notes**"));

        // Hits for an older text are not shown.
        RecordingsListing stale = composeRecordingsListing(all, tree, std::nullopt, QStringLiteral("jazz"),
                                                           RecordingSort::title, hits, QStringLiteral("jaz"));
        // The hits belong to "jaz" while the filter already says "jazz", so they are dropped
        // although their ids are in the library.
        QVERIFY(stale.extraHits.isEmpty());

        // Subfolders count into a folder's total.
        QCOMPARE(recordingsInSubtree(all, tree, QStringLiteral("a")), 2);
        QCOMPARE(recordingsInSubtree(all, tree, QStringLiteral("b")), 0);
        QCOMPARE(recordingCountText(1), QStringLiteral("1 recording"));
        QCOMPARE(recordingCountText(2), QStringLiteral("2 recordings"));
    }

    void texts()
    {
        Recording r = recording(QStringLiteral("1"), QStringLiteral("x"));
        // Given in local time, unlike the UTC times of the helper, so the expected 08:05 is the
        // same in any time zone.
        r.startedAt = QDateTime(QDate(2026, 12, 16), QTime(8, 5, 0));
        // 187 seconds are 3 minutes and 7 seconds.
        r.endedAt = r.startedAt.addSecs(187);
        // 1258291 divided by 1048576 is 1.2, so a megabyte here is 1024 times 1024 bytes.
        r.fileSize = 1258291;
        QCOMPARE(recordingDetailsText(r), QStringLiteral("3m 7s · 1.2 MB · 2026-12-16 08:05"));
        r.endedAt.reset();
        // Without an end there is no length, and a size of 0 is not shown. Their separators go
        // with them, leaving the date alone.
        r.fileSize = 0;
        QCOMPARE(recordingDetailsText(r), QStringLiteral("2026-12-16 08:05"));

        // The first two markers form a pair and become bold. The text between them is escaped, so
        // a tag in a note shows as text, and the third marker, which has no partner, is dropped.
        QCOMPARE(snippetRichText(QStringLiteral("a **<b>** c**")), QStringLiteral("a <b>&lt;b&gt;</b> c"));
        QCOMPARE(snippetRichText(QStringLiteral("**x**")), QStringLiteral("<b>x</b>"));

        // The reason is read from the JSON after the status. With nothing after the status there
        // is no reason to give, as the next check shows.
        QCOMPARE(serviceReason(QStringLiteral("HTTP 400: {\"error\": \"name taken\"}")), std::optional<QString>(QStringLiteral("name taken")));
        QCOMPARE(serviceReason(QStringLiteral("HTTP 500")), std::nullopt);
    }
};

// These checks need no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRecordingsView)
#include "tst_recordings_view.moc"
