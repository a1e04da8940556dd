// The recording records as the service writes and reads them, their display texts, the sort
// orders of the library and the folder tree.
#include "core/errors.h"
#include "recording/folder_tree.h"
#include "recording/recording.h"

#include <QJsonDocument>
#include <QTest>

using namespace wavelorn;
using namespace Qt::StringLiterals;

namespace {

// Text that does not parse gives an empty object, without an error. A row's JSON must therefore be
// well formed, or it tests a missing id instead of what its name says.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The start is always on the same day in UTC, so the hour alone decides which of two recordings is
// later. Fields not passed here keep their defaults.
Recording titled(const QString &id, const QString &title, const QString &artist, const QString &album, int hour)
{
    Recording r;
    r.id = id;
    r.trackTitle = title;
    r.artist = artist;
    r.album = album;
    r.startedAt = QDateTime(QDate(2027, 3, 1), QTime(hour, 0), Qt::UTC);
    return r;
}

QStringList ids(const QList<Recording> &recordings)
{
    QStringList out;
    for (const Recording &r : recordings)
        out << r.id;
    return out;
}

// A null parent becomes no parent at all, which is how a top-level folder is told from one whose
// parent id is merely unknown.
RecordingFolder folder(const char *id, const char *name, const char *parent = nullptr)
{
    return {QString::fromLatin1(id), QString::fromUtf8(name),
            parent ? std::optional<QString>(QString::fromLatin1(parent)) : std::nullopt};
}

// Music › {Alpha › Deep, beta}; top level also jazz and Archive; an orphan; a cycle X ↔ Y.
FolderTree sampleTree()
{
    // Siblings are listed out of alphabetical order, such as beta before Alpha, so that a tree
    // keeping the given order fails the tests.
    return FolderTree({folder("music", "Music"), folder("b", "beta", "music"), folder("a", "Alpha", "music"),
                       folder("deep", "Deep", "a"), folder("jazz", "jazz"), folder("archive", "Archive"),
                       folder("orphan", "Orphan", "gone"), folder("x", "X", "y"), folder("y", "Y", "x")});
}

QStringList names(const QList<RecordingFolder> &folders)
{
    QStringList out;
    for (const RecordingFolder &f : folders)
        out << f.name;
    return out;
}

// Lets an empty string in a data row stand for no id, so that the tree's handling of a missing id
// can share one string column with the rest.
std::optional<QString> idOrNone(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace

class TestRecordingRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheServicesJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QDateTime>("startedAt");
        // A column of its own because equal QDateTime values may differ in time specification: the
        // comparison looks at the instant.
        QTest::addColumn<int>("timeSpec");

        const QDateTime ten(QDate(2027, 1, 1), QTime(10, 0), Qt::UTC);
        const int utc = Qt::UTC, local = Qt::LocalTime;
        QTest::newRow("no source is a stream") << QByteArray(R"({"id":"r","startedAt":"2027-01-01T10:00:00Z"})")
                                               << false << "stream" << ten << utc;
        QTest::newRow("upload") << QByteArray(R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","source":"upload"})")
                                << false << "upload" << ten << utc;
        QTest::newRow("mic") << QByteArray(R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","source":"mic"})") << false
                             << "mic" << ten << utc;
        // An unrecognised source is read as a stream, where a value of the wrong type elsewhere in
        // the record is refused.
        QTest::newRow("unknown source") << QByteArray(R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","source":"x"})")
                                        << false << "stream" << ten << utc;
        // 12:00 at two hours ahead of UTC is 10:00 UTC, and the result is held in UTC rather than
        // with its offset.
        QTest::newRow("offset is an instant")
            << QByteArray(R"({"id":"r","startedAt":"2027-01-01T12:00:00+02:00"})") << false << "stream" << ten << utc;
        // Of .123456 seconds the first three digits survive, giving 123 ms.
        QTest::newRow("microseconds dropped")
            << QByteArray(R"({"id":"r","startedAt":"2027-01-01T10:00:00.123456Z"})") << false << "stream"
            << ten.addMSecs(123) << utc;
        // Without a zone the clock reading is kept and taken as local, so the instant depends on
        // the machine running the test.
        QTest::newRow("no zone is local time")
            << QByteArray(R"({"id":"r","startedAt":"2027-01-01T10:00:00.000"})") << false << "stream"
            << QDateTime(QDate(2027, 1, 1), QTime(10, 0), Qt::LocalTime) << local;
        // The remaining columns get fillers, because QtTest needs a value for each one; the test
        // returns before it compares them.
        const auto failing = [&](const char *name, const char *json) {
            QTest::newRow(name) << QByteArray(json) << true << QString() << QDateTime() << 0;
        };
        failing("no id", R"({"startedAt":"2027-01-01T10:00:00Z"})");
        failing("no startedAt", R"({"id":"r"})");
        failing("startedAt not a date", R"({"id":"r","startedAt":"soon"})");
        // From here on the required keys are present and one other value has the wrong type, which
        // must be refused, not replaced by a default.
        failing("title not text", R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","trackTitle":5})");
        failing("a tag not text", R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","tags":["a",1]})");
        failing("tags not a list", R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","tags":"a"})");
        // A number, but not a whole one: 128.5 must not be rounded or cut to 128.
        failing("fractional bitrate", R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","bitrate":128.5})");
        failing("size as text", R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","fileSize":"12"})");
        failing("folder not text", R"({"id":"r","startedAt":"2027-01-01T10:00:00Z","folderId":3})");
    }
    void readsTheServicesJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QString, source);
        QFETCH(QDateTime, startedAt);
        QFETCH(int, timeSpec);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(FormatError, Recording::fromJson(object(json)));
            return;
        }
        const Recording r = Recording::fromJson(object(json));
        QCOMPARE(recordingSourceName(r.source), source);
        QCOMPARE(r.startedAt, startedAt);
        // Checked apart from the instant, since a local and a UTC time can be equal and still be
        // written back differently.
        QCOMPARE(int(r.startedAt.timeSpec()), timeSpec);
        QCOMPARE(r.startedAt.time(), startedAt.time());
    }

    void writesOnlyTheKeysThatHoldSomething_data()
    {
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<bool>("forUpload");
        QTest::addColumn<QStringList>("extraKeys");
        QTest::newRow("minimal") << QStringList() << false << QStringList();
        // These names serve twice: they choose which field the test fills, and they are the JSON
        // keys expected to appear for it.
        const QStringList optional{u"filePath"_s, u"artist"_s, u"album"_s, u"streamContentType"_s,
                                   u"endedAt"_s, u"originalFilename"_s, u"folderId"_s};
        QTest::newRow("every optional field") << optional << false << optional;
        // The path is set but must be missing from the upload form, while the artist beside it is
        // still written.
        QTest::newRow("an upload names no local path")
            << QStringList{u"filePath"_s, u"artist"_s} << true << QStringList{u"artist"_s};
    }
    void writesOnlyTheKeysThatHoldSomething()
    {
        QFETCH(QStringList, filled);
        QFETCH(bool, forUpload);
        QFETCH(QStringList, extraKeys);
        // Empty title, artist and album: the title's key is written all the same, while the other
        // two are left out.
        Recording r = titled(QStringLiteral("r1"), QString(), QString(), QString(), 10);
        const QString text = QStringLiteral("x");
        for (const QString &field : filled) {
            if (field == QLatin1String("filePath")) r.filePath = QStringLiteral("/home/me/rec.mp3");
            if (field == QLatin1String("artist")) r.artist = text;
            if (field == QLatin1String("album")) r.album = text;
            if (field == QLatin1String("streamContentType")) r.streamContentType = QStringLiteral("audio/mpeg");
            // Counted from the start, so it is a UTC time as well and survives the comparison
            // after reading back.
            if (field == QLatin1String("endedAt")) r.endedAt = r.startedAt.addSecs(60);
            if (field == QLatin1String("originalFilename")) r.originalFilename = text;
            if (field == QLatin1String("folderId")) r.folderId = text;
        }
        QStringList expected{u"id"_s, u"stationName"_s, u"stationuuid"_s, u"trackTitle"_s,
                             u"description"_s, u"tags"_s, u"codec"_s, u"bitrate"_s,
                             u"startedAt"_s, u"fileSize"_s, u"source"_s};
        expected += extraKeys;
        // QJsonObject gives its keys in sorted order, so the expected list has to be sorted to
        // match.
        expected.sort();
        const QJsonObject json = r.toJson(forUpload);
        QCOMPARE(json.keys(), expected);
        // Skipped for uploads, as the path left out of the JSON could not come back.
        if (!forUpload)
            QCOMPARE(Recording::fromJson(json), r);
    }

    void timesKeepTheirZoneThroughJson()
    {
        Recording r = titled(QStringLiteral("r1"), QStringLiteral("T"), QString(), QString(), 10);
        // One time is local and the other UTC in the same record, so a single zone applied to both
        // would show.
        r.startedAt = QDateTime(QDate(2027, 5, 6), QTime(7, 8, 9, 10), Qt::LocalTime);
        r.endedAt = QDateTime(QDate(2027, 5, 6), QTime(7, 9, 0), Qt::UTC);
        r.tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        r.bitrate = 128;
        // 5,000,000,000 is above 4,294,967,295, so passing through a 32-bit integer would change
        // it.
        r.fileSize = 5'000'000'000; // beyond 32 bits
        r.source = RecordingSource::mic;
        const QJsonObject json = r.toJson();
        // A local time is written without any suffix and a UTC time with Z. The missing suffix is
        // what makes the reader take it as local again.
        QCOMPARE(json.value(QLatin1String("startedAt")).toString(), QStringLiteral("2027-05-06T07:08:09.010"));
        QCOMPARE(json.value(QLatin1String("endedAt")).toString(), QStringLiteral("2027-05-06T07:09:00.000Z"));
        const Recording back = Recording::fromJson(json);
        QCOMPARE(back, r);
        QCOMPARE(back.startedAt.timeSpec(), Qt::LocalTime);
        // Computed rather than written out because it depends on the machine's zone: where local
        // time is UTC it is 50,990 ms.
        QCOMPARE(back.durationMs(), std::optional<qint64>(r.startedAt.msecsTo(*r.endedAt)));
        r.endedAt.reset();
        // A recording without an end has no duration, as opposed to a duration of zero.
        QVERIFY(!r.durationMs());
    }

    void displayTexts_data()
    {
        // Five texts separated by bars. Each row needs all four bars, since the test indexes the
        // parts without checking how many there are.
        QTest::addColumn<QString>("fields"); // trackTitle|stationName|originalFilename|artist|album
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("title alone") << "Song||||" << "Song" << "";
        // The station has moved up to be the title, so the subtitle stays empty instead of showing
        // it twice.
        QTest::newRow("station stands in") << "|Radio|||" << "Radio" << "";
        QTest::newRow("file name last") << "||a.mp3||" << "a.mp3" << "";
        // Artist and album take precedence over the station, which is present here but not shown.
        QTest::newRow("artist and album") << "Song|Radio||Art|Alb" << "Song" << "Art · Alb";
        QTest::newRow("album alone") << "Song|Radio|||Alb" << "Song" << "Alb";
        QTest::newRow("station below the title") << "Song|Radio|a.mp3||" << "Song" << "Radio";
        QTest::newRow("file name below the title") << "Song||a.mp3||" << "Song" << "a.mp3";
        // The station is used up as the title, so the subtitle goes on to the next candidate, the
        // file name.
        QTest::newRow("the station is not repeated") << "|Radio|a.mp3||" << "Radio" << "a.mp3";
        QTest::newRow("nothing") << "||||" << "" << "";
    }
    void displayTexts()
    {
        QFETCH(QString, fields);
        // split() keeps empty parts by default, so "Song||||" gives five entries and the positions
        // stay fixed.
        const QStringList field = fields.split(QLatin1Char('|'));
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        Recording r;
        r.trackTitle = field[0];
        r.stationName = field[1];
        r.originalFilename = field[2];
        r.artist = field[3];
        r.album = field[4];
        QCOMPARE(r.displayTitle(), title);
        QCOMPARE(r.displaySubtitle(), subtitle);
    }

    void sortOrders_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("order");
        // Ties on the key fall to the title, then to the later start.
        QTest::newRow("newest") << "newest" << QStringList{u"b"_s, u"c"_s, u"e"_s, u"a"_s, u"d"_s};
        // Alpha and alpha count as equal, so b at 12:00 comes before c at 11:00. Untitled e is
        // placed by its station name, Delta FM, between beta and Gamma.
        QTest::newRow("title, ties by start") << "title" << QStringList{u"b"_s, u"c"_s, u"a"_s, u"e"_s, u"d"_s};
        // Both adams come first, c before e by title, then Zed. Recordings without an artist
        // follow as a group, ordered among themselves by title: Alpha, then Gamma.
        QTest::newRow("artist, empty last by title") << "artist" << QStringList{u"c"_s, u"e"_s, u"a"_s, u"b"_s, u"d"_s};
        // X and x tie, and so do the titles of b and c, which leaves the start time to decide. The
        // rest have no album and follow as beta, Delta FM, Gamma.
        QTest::newRow("album, case ignored") << "album" << QStringList{u"b"_s, u"c"_s, u"a"_s, u"e"_s, u"d"_s};
    }
    void sortOrders()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, order);
        // Has no track title, so the orders that compare titles must use the station name set on
        // the next line.
        Recording e = titled(u"e"_s, QString(), u"adam"_s, QString(), 11);
        e.stationName = u"Delta FM"_s;
        const QList<Recording> recordings{titled(u"a"_s, u"beta"_s, u"Zed"_s, QString(), 10),
                                          titled(u"b"_s, u"Alpha"_s, QString(), u"X"_s, 12),
                                          titled(u"c"_s, u"alpha"_s, u"adam"_s, u"x"_s, 11),
                                          titled(u"d"_s, u"Gamma"_s, QString(), QString(), 9), e};
        const std::optional<RecordingSort> mode = recordingSortFromName(sort);
        // Has to pass before the mode is dereferenced, as an unknown name may give no value.
        QVERIFY(mode);
        QCOMPARE(recordingSortName(*mode), sort);
        QList<Recording> forward = recordings;
        sortRecordings(forward, *mode);
        QCOMPARE(ids(forward), order);
        // The same recordings in reverse must give the same order. A sort that left ties as it
        // found them would swap b and c in one of the two runs.
        QList<Recording> backward(recordings.crbegin(), recordings.crend());
        sortRecordings(backward, *mode);
        QCOMPARE(ids(backward), order);
    }

    void folderPaths_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("nested") << "deep" << "Music › Alpha › Deep";
        QTest::newRow("top level") << "music" << "Music";
        // The parent id "gone" matches no folder, so the walk upwards stops and the label is the
        // folder's own name.
        QTest::newRow("missing parent starts the path") << "orphan" << "Orphan";
        // Going up from X leads to Y, whose parent is X again. The walk stops there, and the
        // outermost folder is written first, hence Y before X.
        QTest::newRow("a cycle yields each once") << "x" << "Y › X";
        QTest::newRow("unknown") << "nope" << "";
        // Turned into no id by idOrNone(), which must give the same empty result as an id that is
        // not in the tree.
        QTest::newRow("none") << "" << "";
    }
    void folderPaths()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        const FolderTree tree = sampleTree();
        QCOMPARE(tree.pathLabel(idOrNone(id)), label);
        // Ties the label to the path: both must name the same folders in the same order, and both
        // are empty when nothing is found.
        QCOMPARE(names(tree.path(idOrNone(id))).join(QStringLiteral(" › ")), label);
        QCOMPARE(tree.byId(idOrNone(id)).has_value(), !label.isEmpty());
    }

    void folderChildrenAndSubtrees()
    {
        const FolderTree tree = sampleTree();
        // Case is ignored, or jazz would come after Music. The orphan and the two folders of the
        // cycle name a parent, so they are not listed at the top level.
        QCOMPARE(names(tree.children(std::nullopt)), (QStringList{u"Archive"_s, u"jazz"_s, u"Music"_s}));
        QCOMPARE(names(tree.children(QStringLiteral("music"))), (QStringList{u"Alpha"_s, u"beta"_s}));
        QVERIFY(tree.children(QStringLiteral("deep")).isEmpty());
        // The starting folder belongs to its own subtree, and deep is reached through a, two
        // levels down.
        QCOMPARE(tree.subtree(QStringLiteral("music")), (QSet<QString>{u"music"_s, u"a"_s, u"b"_s, u"deep"_s}));
        // Going down the cycle must end as well, with each folder in the set once.
        QCOMPARE(tree.subtree(QStringLiteral("x")), (QSet<QString>{u"x"_s, u"y"_s}));
        // An id that is not in the tree still gives itself back, so the result is not empty for an
        // unknown folder.
        QCOMPARE(tree.subtree(QStringLiteral("nope")), QSet<QString>{u"nope"_s});
        // Equality is by content: a second tree built from the same folders is equal, and an empty
        // one is not.
        QVERIFY(tree == sampleTree());
        QVERIFY(!(tree == FolderTree()));
    }
};

QTEST_GUILESS_MAIN(TestRecordingRecords)
#include "tst_recording_records.moc"
