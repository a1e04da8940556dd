/*
 * Runs the stream recorder against a scripted HTTP peer and checks the files, sidecars and events
 * it leaves. The helpers build response bodies byte by byte, either audio with ICY metadata blocks
 * or the pages of an Ogg chain, and the tests send them in chosen pieces through a CaptureFixture.
 * Network reads are real but the clock is virtual: at a split a test first waits for the new file
 * or a byte count, then advances time, so that the seconds count for the intended file. That order
 * matters because a file that lasted one second or less is deleted as a sliver. The first tests
 * check names, caps and extensions without any capture.
 */
#include "ogg_fixture.h"
#include "playback/audio_fixtures.h"
#include "playback/tst_icy_fixture.h"
#include "recorder_fixture.h"
#include "recording/ogg_chain_tags.h"
#include "recording/ogg_page_splitter.h"
#include "recording/recording_file_namer.h"
#include "recording/recording_staging.h"

#include <QRegularExpression>
#include <QTest>
#include <QUuid>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace std::chrono_literals;

namespace {

// Texts of a table row (this code is built without casts from char *).
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

// The fixed text takes 28 bytes, so a three-letter title gives 31 and a one-letter title 29. Both
// pad to 32 bytes in icyBody, which is why blocks with either title take 33 bytes on the wire,
// length byte included.
QByteArray titleBlock(const QByteArray &title)
{
    return "StreamTitle='" + title + "';StreamUrl='';";
}

// A response body together with the offsets at which a test can cut it. Slicing from one block end
// to the next gives exactly one audio interval and the block behind it.
struct IcyBody
{
    QByteArray bytes;
    QList<qsizetype> blockEnds; // where each block ends in bytes
};

// The audio with a metadata block after every metaint bytes of it: texts[i] after the i-th
// interval (an empty text is a length byte of 0). Audio past the last block goes without one.
IcyBody icyBody(const QByteArray &audio, int metaint, const QList<QByteArray> &texts)
{
    IcyBody body;
    // i counts intervals and at is the offset in the plain audio, not in the body, which grows
    // faster because of the blocks. The last interval may be short, since mid() stops at the end
    // of the audio.
    for (qsizetype i = 0, at = 0; at < audio.size(); ++i, at += metaint) {
        body.bytes += audio.mid(at, metaint);
        if (i >= texts.size())
            continue;
        // The length byte counts units of 16 bytes, rounded up, and the text is filled with NULs
        // to that size. 31 bytes give (31 + 15) / 16 = 2, so 32 bytes with one NUL; an empty text
        // gives 0 and leaves just the length byte.
        const int length = int((texts.at(i).size() + 15) / 16);
        body.bytes += char(length) + texts.at(i) + QByteArray(length * 16 - texts.at(i).size(), '\0');
        body.blockEnds << body.bytes.size();
    }
    return body;
}

// With its single 3000-byte packet a page takes 3039 bytes: 27 of fixed header, 12 segment sizes
// (11 of 255 and one of 195) and the body. The fill letter tells the pages apart when file
// contents are compared.
QByteArray audioPage(qint64 granule, char fill, quint32 serial = 7)
{
    return oggPage(0, granule, {QByteArray(3000, fill)}, serial);
}

// A Vorbis-like chain: header pages, then count audio pages.
QList<QByteArray> chainPages(const QList<QByteArray> &comments, int count, quint32 serial = 7)
{
    // The chain opens with two pages: the identification packet alone on the page flagged as first
    // of stream, then comments and setup together. Audio pages therefore start at index 2 of the
    // list, which the tests rely on when they pick ranges.
    QList<QByteArray> pages{oggPage(kOggFirstOfStream, 0, {QByteArrayLiteral("\x01vorbis-identification")}, serial),
                            oggPage(0, 0, {vorbisComments(comments), QByteArrayLiteral("\x05vorbis-setup")}, serial)};
    // Each audio page gets a higher granule position and its own letter, 4096 and 'a' for the
    // first, 8192 and 'b' for the second. The serial number is the same on all pages of a chain.
    for (int i = 0; i < count; ++i)
        pages << audioPage(4096 * (i + 1), char('a' + i), serial);
    return pages;
}

// The range is half open: joined(pages, 0, 3) holds the two header pages and the first audio page.
QByteArray joined(const QList<QByteArray> &pages, qsizetype from, qsizetype to)
{
    QByteArray out;
    for (qsizetype i = from; i < to; ++i)
        out += pages.at(i);
    return out;
}

// Whole pages, the first a beginning of stream, and a chain's complete headers.
bool isWholeOggWithHeaders(const QByteArray &file)
{
    // The splitter hands back only complete pages, so a file that ends inside a page, or has bytes
    // that belong to no page, cannot be rebuilt to the same content.
    OggPageSplitter splitter;
    const QList<OggPageSplitter::Page> pages = splitter.add(file);
    QByteArray rebuilt;
    for (const OggPageSplitter::Page &page : pages)
        rebuilt += page.bytes;
    // Byte 5 of an Ogg page holds its flags. The emptiness check comes before first(), which must
    // not be called on an empty list.
    return rebuilt == file && !pages.isEmpty() && (pages.first().bytes.at(5) & kOggFirstOfStream) != 0
        && !splitter.headerBytes().isEmpty();
}

// What every reported recording must hold, its sidecar included.
void verifyReported(const CaptureFixture &c, const QString &contentType)
{
    // Reads the staging folder afresh and compares it with the reported recordings, order
    // included, so what was written beside each file must survive the round trip through disk.
    QList<Recording> staged = RecordingStaging(c.dir.path()).waiting();
    QCOMPARE(staged, c.events.recordings);
    for (const Recording &r : c.events.recordings) {
        // The id has to parse as a UUID and be written without the braces that QUuid::toString()
        // adds by default.
        QVERIFY(!QUuid(r.id).isNull());
        QVERIFY(!r.id.startsWith(QLatin1Char('{')));
        QCOMPARE(r.fileSize, QFileInfo(*r.filePath).size());
        QCOMPARE(r.startedAt.timeSpec(), Qt::UTC);
        QCOMPARE(r.endedAt->timeSpec(), Qt::UTC);
        // Shorter files are slivers and must not be reported at all. The clock is virtual, so this
        // length comes from the advance() calls of the test and not from how fast it ran.
        QVERIFY(r.startedAt.msecsTo(*r.endedAt) >= 2000);
        QCOMPARE(r.stationName, QStringLiteral("Test FM"));
        QCOMPARE(r.stationuuid, QStringLiteral("uuid-1"));
        QCOMPARE(r.bitrate, 128);
        QCOMPARE(r.streamContentType, contentType);
        QCOMPARE(r.source, RecordingSource::stream);
        QVERIFY(QFileInfo(*r.filePath).fileName().startsWith(QStringLiteral("test_fm_")));
    }
}

} // namespace

class TestStreamRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Must run before the first pipeline is built: the test with a real encoder and decoder needs
    // GStreamer initialised.
    void initTestCase() { gst_init(nullptr, nullptr); }

    void fileNames_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // Letters outside ASCII are dropped and not transliterated, so the second word shrinks to
        // its "n". Case is folded and the punctuation goes too.
        QTest::newRow("accents and punctuation go") << "Radio Één FM!"
                                                    << "Hello World"
                                                    << "radio_n_fm_hello_world_42.mp3";
        // Each run of white space becomes one underscore, at the ends as well. The double
        // underscore is the station's trailing space followed by the separator between station and
        // title.
        QTest::newRow("spaces in runs, dashes stay") << "  Jazz\t \n-FM "
                                                     << "A  -  B"
                                                     << "_jazz_-fm__a_-_b_42.mp3";
        // A title with no usable character leaves its place empty, and both separators stay.
        QTest::newRow("nothing left") << "Ωmega"
                                      << "!!!"
                                      << "mega__42.mp3";
        // Station and title are capped at 80 each, so the name has 80 + 1 + 80 + 7 = 168 bytes,
        // well under the 255 that common file systems allow for one name.
        QTest::newRow("long parts are capped")
            << QString(300, QLatin1Char('s')) << QString(300, QLatin1Char('T'))
            << QString(80, QLatin1Char('s')) + u'_' + QString(80, QLatin1Char('t')) + QStringLiteral("_42.mp3");
    }
    void fileNames()
    {
        QFETCH(QString, station);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const QString name = recordingFileNamer::fileName(station, title, 42, QStringLiteral("mp3"));
        QCOMPARE(name, expected);
        QVERIFY(name.toUtf8().size() <= 255);
    }

    void capsCutBetweenCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("capped");
        const QString e2(u'é'); // two bytes
        const QString e4 = QString::fromUcs4(U"😀"); // four bytes
        QTest::newRow("fits") << QStringLiteral("short") << QStringLiteral("short");
        // The cap counts UTF-8 bytes, not characters: 50 characters take 100 bytes, and 40 of them
        // fill the 80 exactly.
        QTest::newRow("two-byte characters, cut on a boundary") << e2.repeated(50) << e2.repeated(40);
        // The leading letter shifts the boundary. 1 + 39 * 2 = 79 bytes fit, and the next
        // character would end at 81, so it is dropped whole and one byte stays unused.
        QTest::newRow("two-byte characters, cut inside one")
            << QStringLiteral("a") + e2.repeated(50) << QStringLiteral("a") + e2.repeated(39);
        // 2 + 19 * 4 = 78 bytes fit and a twentieth character would end at 82. In a QString each
        // of these is a surrogate pair, which the cut must not split either.
        QTest::newRow("four-byte characters")
            << QStringLiteral("ab") + e4.repeated(30) << QStringLiteral("ab") + e4.repeated(19);
    }
    void capsCutBetweenCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, capped);
        QCOMPARE(recordingFileNamer::capUtf8(text, 80), capped);
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("oggContent");
        QTest::addColumn<QString>("extension");
        QTest::newRow("AAC+") << "AAC+" << false << "aac";
        QTest::newRow("mp4") << "MP4" << false << "aac";
        QTest::newRow("ogg") << "OGG" << false << "ogg";
        QTest::newRow("vorbis") << "Vorbis" << false << "ogg";
        QTest::newRow("opus") << "opus" << false << "ogg";
        QTest::newRow("flac") << "FLAC" << false << "flac";
        QTest::newRow("wma") << "WMA" << false << "wma";
        QTest::newRow("mp3") << "MP3" << false << "mp3";
        // With an empty codec the content flag decides between mp3 and ogg, as this row and the
        // next show.
        QTest::newRow("unknown") << "" << false << "mp3";
        QTest::newRow("unknown, Ogg content") << "" << true << "ogg";
        // The codec text is searched for known names, and their order counts: aac wins although
        // the text also contains ogg and the content flag is set.
        QTest::newRow("aac before ogg") << "aac in ogg" << true << "aac";
    }
    void extensions()
    {
        QFETCH(QString, codec);
        QFETCH(bool, oggContent);
        QFETCH(QString, extension);
        QCOMPARE(recordingFileNamer::extension(codec, oggContent), extension);
    }

    // The second block cut at every byte between two reads: the length byte, then each byte of
    // its text. (A block whole in the first read is no cut.)
    void icyBlockCutBetweenReads_data()
    {
        QTest::addColumn<int>("cut");
        // Only positions matter here, so any audio will do. The titles must be as long as those in
        // the test itself, or the cuts would miss the block.
        const IcyBody body = icyBody(QByteArray(3 * 8192, 'x'), 8192, {titleBlock("One"), titleBlock("Two")});
        // The first block ends at 8192 + 33 = 8225, so the second begins at 16417 and ends at
        // 16450. The loop makes 33 rows, from a cut just before the length byte to one that leaves
        // a single byte for the second read.
        const int blockStart = int(body.blockEnds.at(0)) + 8192;
        for (int cut = blockStart; cut < body.blockEnds.at(1); ++cut)
            QTest::addRow("%d into the block", cut - blockStart) << cut;
    }
    void icyBlockCutBetweenReads()
    {
        QFETCH(int, cut);
        IcyStreamFixture audio(8192);
        audio.audio(3 * 8192);
        const IcyBody body = icyBody(audio.audioBytes(), 8192, {titleBlock("One"), titleBlock("Two")});
        CaptureFixture c;
        c.serve("audio/mpeg", "8192");
        QVERIFY(c.begin());
        c.send(body.bytes.first(cut));
        // The audio before the cut is flushed: the first read is done on its own.
        QVERIFY(c.waitOpened(QStringLiteral("One")));
        // Both intervals before the block must be counted before the rest is sent. Otherwise the
        // two sends could arrive as one read and the cut would test nothing.
        QVERIFY(c.waitBytes(2 * 8192));
        c.advance(3s);
        c.send(body.bytes.sliced(cut));
        QVERIFY(c.waitOpened(QStringLiteral("Two")));
        c.advance(3s);
        QVERIFY(c.end());
        // The first file had no time: a sliver, deleted.
        QCOMPARE(c.events.opened,
                 (QStringList{QStringLiteral("stream"), QStringLiteral("One"), QStringLiteral("Two")}));
        QCOMPARE(c.titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        // The first interval belongs to the deleted file, so One holds the second interval and Two
        // the third. A parser that lost its place in the block would shift or pollute these bytes.
        QCOMPARE(CaptureFixture::contents(c.events.recordings.at(0)), audio.audioBytes().sliced(8192, 8192));
        QCOMPARE(CaptureFixture::contents(c.events.recordings.at(1)), audio.audioBytes().sliced(2 * 8192));
        QCOMPARE(c.filesOnDisk().size(), 4); // two files, two sidecars
    }

    // Each text: "" an empty block (length 0), "=X" the title X. Each file: its title and the
    // audio intervals it holds. Three seconds pass after each interval unless it splits.
    void icyTitlesDecideTheFiles_data()
    {
        QTest::addColumn<int>("metaint");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<QStringList>("files");
        // Interval 0 comes before the first title and goes to the sliver named stream. The text at
        // index i takes effect from interval i + 1, so A opens at 1, the next three blocks change
        // nothing, and B at index 4 opens at 5.
        QTest::newRow("repeated title and empty blocks keep the file")
            << 8192 << QList<QByteArray>{"=A", "=A", "", "StreamUrl='x';", "=B"} << texts({"A:1-4", "B:5-5"});
        // Under a batch: the title arrives with audio still batched, which goes to the old file.
        QTest::newRow("a change flushes the batch first")
            << 5000 << QList<QByteArray>{"=A", "=B", "=C"} << texts({"A:1-1", "B:2-2", "C:3-3"});
        QTest::newRow("small intervals") << 100 << QList<QByteArray>{"=A", "", "=B"} << texts({"A:1-2", "B:3-3"});
        // The file with the empty title is written as ":2-2", which still splits into three parts,
        // the first one empty.
        QTest::newRow("an empty title is a change too")
            << 8192 << QList<QByteArray>{"=A", "="} << texts({"A:1-1", ":2-2"});
    }
    void icyTitlesDecideTheFiles()
    {
        QFETCH(int, metaint);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(QStringList, files);
        IcyStreamFixture audio(metaint);
        // One interval more than there are texts, so the last title has audio to put in its file.
        audio.audio(int(texts.size() + 1) * metaint);
        QList<QByteArray> blocks;
        for (const QByteArray &t : texts)
            blocks << (t.startsWith('=') ? titleBlock(t.mid(1)) : t);
        const IcyBody body = icyBody(audio.audioBytes(), metaint, blocks);

        CaptureFixture c;
        c.serve("audio/mpeg; charset=x", QByteArray::number(metaint));
        QVERIFY(c.begin());
        QString title = QStringLiteral("stream");
        qsizetype sent = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            c.send(body.bytes.sliced(sent, body.blockEnds.at(i) - sent));
            sent = body.blockEnds.at(i);
            // Mirrors the recorder's rule to know when a new file is due: only a text with a title
            // that differs from the current one opens a file, and waiting for any other would run
            // into the timeout.
            if (texts.at(i).startsWith('=') && texts.at(i).mid(1) != title.toUtf8()) {
                title = QString::fromUtf8(texts.at(i).mid(1));
                QVERIFY(c.waitOpened(title));
            }
            c.advance(3s);
        }
        c.send(body.bytes.sliced(sent));
        c.advance(3s);
        QVERIFY(c.end());

        QCOMPARE(c.events.recordings.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Splits "A:1-4" into the title, the first and the last interval. Both ends are
            // inclusive, so the length is (4 - 1 + 1) * metaint bytes.
            const QStringList parts = files.at(i).split(QRegularExpression(QStringLiteral("[:-]")));
            const Recording &r = c.events.recordings.at(i);
            QCOMPARE(r.trackTitle, parts.at(0));
            const int first = parts.at(1).toInt(), last = parts.at(2).toInt();
            QCOMPARE(CaptureFixture::contents(r),
                     audio.audioBytes().sliced(first * metaint, (last - first + 1) * metaint));
        }
        // The server sent the type with a charset parameter; the recordings must carry the bare
        // type.
        verifyReported(c, QStringLiteral("audio/mpeg"));
        // The flag is false for a stream that ends after recording began. It is true when the
        // connection fails or a file cannot be opened.
        QCOMPARE(c.events.ended,
                 (QList<std::pair<QString, bool>>{{StreamRecorderService::stoppedSendingText(), false}}));
    }

    void withoutMetadataEverythingGoesToOneFile()
    {
        CaptureFixture c;
        c.serve("audio/mpeg", std::nullopt);
        QTest::ignoreMessage(QtInfoMsg, "StreamRecorder: no ICY metadata, recording single file");
        QVERIFY(c.begin());
        // Text that looks like metadata is audio here.
        const QByteArray body = QByteArray(5000, 'm') + "\x02StreamTitle='No';" + QByteArray(3000, 'n');
        // The first read is small and handled on its own, so what the recorder decides from the
        // first bytes must not lose or reorder them.
        c.send(body.first(100));
        QVERIFY(c.waitBytes(100));
        c.send(body.sliced(100));
        QVERIFY(c.waitBytes(body.size()));
        c.advance(5s);
        QVERIFY(c.end());
        QCOMPARE(c.titles(), QStringList{QStringLiteral("stream")});
        QCOMPARE(CaptureFixture::contents(c.events.recordings.at(0)), body);
        QVERIFY(c.events.recordings.at(0).filePath->endsWith(QStringLiteral(".mp3")));
        verifyReported(c, QStringLiteral("audio/mpeg"));
    }

    // Titles land mid-page: the cut waits for the page's end, and every later file starts with
    // the chain's header pages.
    void oggWithIcyTitlesCutsBetweenPages_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("codec");
        QTest::newRow("type says Ogg") << QByteArray("application/ogg") << QStringLiteral("OGG");
        // Neither the content type nor the codec mentions Ogg here, so the recorder has to
        // recognise the page's capture pattern in the data.
        QTest::newRow("first bytes say Ogg") << QByteArray("audio/mpeg") << QString();
    }
    void oggWithIcyTitlesCutsBetweenPages()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QString, codec);
        const QList<QByteArray> pages = chainPages({"TITLE=Chain"}, 6); // H H A1..A6, 3039 bytes each
        const QByteArray headers = pages.at(0) + pages.at(1);
        // The intervals count stream bytes, so the blocks fall after 5000, 10000 and 15000 bytes
        // without regard to page limits.
        const QByteArray stream = joined(pages, 0, pages.size());
        // Blocks mid A2, mid A4 and mid A5 (the same title again).
        const IcyBody body = icyBody(stream, 5000, {titleBlock("One"), titleBlock("Two"), titleBlock("Two")});
        CaptureFixture c(codec);
        c.serve(contentType, "5000");
        QVERIFY(c.begin());
        c.send(body.bytes.first(body.blockEnds.at(0)));
        QVERIFY(c.waitOpened(QStringLiteral("stream")));
        c.advance(3s);
        // The block with One came in the previous send, but A2 was incomplete then. The file opens
        // only now, when this send brings the rest of that page.
        c.send(body.bytes.sliced(body.blockEnds.at(0), body.blockEnds.at(1) - body.blockEnds.at(0)));
        QVERIFY(c.waitOpened(QStringLiteral("One")));
        c.advance(3s);
        c.send(body.bytes.sliced(body.blockEnds.at(1)));
        QVERIFY(c.waitOpened(QStringLiteral("Two")));
        c.advance(3s);
        QVERIFY(c.end());

        QCOMPARE(c.titles(), (QStringList{QStringLiteral("stream"), QStringLiteral("One"), QStringLiteral("Two")}));
        // The page that a title lands in goes to the new file: A2 is under way when One arrives,
        // so the first file ends with A1, One gets A2 and A3, and Two gets A4 to A6. The repeated
        // title in A5 does not cut.
        const QList<QByteArray> expected{joined(pages, 0, 3), headers + joined(pages, 3, 5),
                                         headers + joined(pages, 5, 8)};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QByteArray file = CaptureFixture::contents(c.events.recordings.at(i));
            QCOMPARE(file, expected.at(i));
            QVERIFY(isWholeOggWithHeaders(file));
            QVERIFY(c.events.recordings.at(i).filePath->endsWith(QStringLiteral(".ogg")));
        }
        // Repeated headers are no stream bytes.
        QCOMPARE(c.events.bytes, stream.size());
        verifyReported(c, QString::fromLatin1(contentType));
    }

    // A page cut between reads at each byte of its header and segment table, in its capture
    // pattern too, and in its body.
    void oggPageCutBetweenReads_data()
    {
        QTest::addColumn<int>("offset");
        // Covers the 27 bytes of fixed header, the 12 segment sizes and the first body byte, 40
        // offsets in all. The two rows below add a cut in the body and one with a single byte of
        // the 3039 missing.
        for (int offset = 1; offset <= 27 + 12 + 1; ++offset)
            QTest::addRow("%d into the page", offset) << offset;
        QTest::newRow("mid body") << 1500;
        QTest::newRow("last byte") << 3038;
    }
    void oggPageCutBetweenReads()
    {
        QFETCH(int, offset);
        const QList<QByteArray> pages = chainPages({"TITLE=Chain"}, 3);
        const QByteArray stream = joined(pages, 0, pages.size());
        const qsizetype pageStart = joined(pages, 0, 3).size(); // the second audio page
        CaptureFixture c(QStringLiteral("Vorbis"));
        c.serve("audio/ogg", std::nullopt);
        QTest::ignoreMessage(QtInfoMsg, "StreamRecorder: no ICY metadata, recording single file");
        QVERIFY(c.begin());
        c.send(stream.first(pageStart + offset));
        // Only the pages before the cut are written: the first read was on its own.
        QVERIFY(c.waitBytes(pageStart));
        c.send(stream.sliced(pageStart + offset));
        QVERIFY(c.waitBytes(stream.size()));
        c.advance(3s);
        QVERIFY(c.end());
        QCOMPARE(c.events.recordings.size(), 1);
        QCOMPARE(CaptureFixture::contents(c.events.recordings.at(0)), stream);
    }

    // Without ICY metadata a station that starts a new chain per track gets a file per chain,
    // beginning with that chain's own headers and titled from its comments.
    void oggChainsWithoutIcyBecomeFiles()
    {
        // Each chain has its own serial number, as a new logical stream in a chained Ogg file
        // must.
        const QList<QByteArray> first = chainPages({"TITLE=First"}, 3, 1);
        const QList<QByteArray> second = chainPages({"ARTIST=Band", "TITLE=Second"}, 2, 2);
        const QList<QByteArray> third = chainPages({"TITLE=Third"}, 2, 3);
        const QByteArray one = joined(first, 0, first.size()), two = joined(second, 0, second.size()),
                         three = joined(third, 0, third.size());
        CaptureFixture c{QString()};
        c.serve("audio/ogg", std::nullopt);
        QTest::ignoreMessage(QtInfoMsg, "StreamRecorder: no ICY metadata, recording single file");
        QVERIFY(c.begin());
        c.send(one);
        QVERIFY(c.waitBytes(one.size()));
        c.advance(3s);
        c.send(two);
        // Artist and title from the comments are joined with a dash; without an artist the title
        // stands alone, as for the third chain.
        QVERIFY(c.waitOpened(QStringLiteral("Band - Second")));
        c.advance(3s);
        c.send(three);
        QVERIFY(c.waitOpened(QStringLiteral("Third")));
        c.advance(1s);
        QVERIFY(c.end());
        // The last chain had one second: a sliver.
        QCOMPARE(c.titles(), (QStringList{QStringLiteral("stream"), QStringLiteral("Band - Second")}));
        QCOMPARE(CaptureFixture::contents(c.events.recordings.at(0)), one);
        QCOMPARE(CaptureFixture::contents(c.events.recordings.at(1)), two);
        // The count covers what was received, so the deleted third chain is still in it.
        QCOMPARE(c.events.bytes, one.size() + two.size() + three.size());
        verifyReported(c, QStringLiteral("audio/ogg"));
    }

    // What the encoder makes, cut by the recorder, decodes file by file.
    void aRealChainedStreamGivesDecodableFiles()
    {
        QTemporaryDir scratch;
        QList<QByteArray> chains;
        for (const QString &title : {QStringLiteral("First Tune"), QStringLiteral("Second Tune")}) {
            const QString path = scratch.filePath(QStringLiteral("chain%1.ogg").arg(chains.size()));
            const QString error = writeOggTone(path, 1.0, title);
            // The helper reports failure as text, and an empty string means the file was written.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            chains << file.readAll();
        }
        CaptureFixture c(QStringLiteral("OGG"));
        c.serve("audio/ogg", std::nullopt);
        QTest::ignoreMessage(QtInfoMsg, "StreamRecorder: no ICY metadata, recording single file");
        QVERIFY(c.begin());
        c.send(chains.at(0));
        QVERIFY(c.waitBytes(chains.at(0).size()));
        c.advance(3s);
        c.send(chains.at(1));
        // The count includes the whole second chain, so its file is open before the clock moves
        // and gets the three seconds that keep it.
        QVERIFY(c.waitBytes(chains.at(0).size() + chains.at(1).size()));
        c.advance(3s);
        QVERIFY(c.end());
        QCOMPARE(c.titles(), (QStringList{QStringLiteral("stream"), QStringLiteral("Second Tune")}));
        for (qsizetype i = 0; i < 2; ++i) {
            const Recording &r = c.events.recordings.at(i);
            QCOMPARE(CaptureFixture::contents(r), chains.at(i));
            QVERIFY(isWholeOggWithHeaders(CaptureFixture::contents(r)));
            // A pipeline that reaches its end without an error shows that each file decodes
            // without the other. The path is quoted because the pipeline text is split at spaces.
            const QString error = runToEnd(
                QStringLiteral("filesrc location=\"%1\" ! oggdemux ! vorbisdec ! fakesink").arg(*r.filePath));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    void stopEndsTheCaptureAndDeletesAShortLastFile()
    {
        IcyStreamFixture body(8192);
        body.title("A").title("B").audio(8192);
        CaptureFixture c;
        c.serve("audio/mpeg", "8192");
        QVERIFY(c.begin());
        // One interval on the wire: 8192 bytes of audio, the length byte and 32 bytes of padded
        // title, 8225 in all.
        const qsizetype firstInterval = 8192 + 1 + 32;
        c.send(body.bytes().first(firstInterval));
        QVERIFY(c.waitOpened(QStringLiteral("A")));
        c.advance(3s);
        // Sends the second interval with the block for B, then 4000 bytes of the last one: 8225 +
        // 4000 = 12225 bytes.
        c.send(body.bytes().sliced(firstInterval, 2 * firstInterval - firstInterval + 4000));
        QVERIFY(c.waitOpened(QStringLiteral("B")));
        c.advance(1s);
        c.service->stop();
        // 4000 bytes of B were batched: flushed, and deleted with their sliver.
        QCOMPARE(c.titles(), QStringList{QStringLiteral("A")});
        QCOMPARE(c.filesOnDisk().size(), 2);
        QVERIFY(c.connectionClosed());
        // A second stop must do nothing. The short wait lets late events arrive, and ended must
        // stay empty, since it reports captures that end by themselves and not those the user
        // stops.
        c.service->stop();
        QTest::qWait(20);
        QCOMPARE(c.events.recordings.size(), 1);
        QVERIFY(c.events.ended.isEmpty());
        QVERIFY(c.service->isStopped());
    }

    void connectFailuresEndTheCapture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused") << "refused";
        QTest::newRow("not found") << "404";
        QTest::newRow("dropped") << "dropped";
        // The server answers properly here, but its metadata interval is unusable. The recorder
        // could not tell audio from titles, so this counts as a failed connection.
        QTest::newRow("metaint not a number") << "metaint";
    }
    void connectFailuresEndTheCapture()
    {
        QFETCH(QString, kind);
        CaptureFixture c;
        if (kind == QLatin1String("404"))
            c.peer.route("GET", QStringLiteral("/live"), ScriptedHttpPeer::Reply::text(404, "gone"));
        else if (kind == QLatin1String("dropped"))
            c.peer.route("GET", QStringLiteral("/live"), ScriptedHttpPeer::Reply::drop());
        else
            c.serve("audio/mpeg", QByteArray("lots"));
        // Taken before the peer stops, while it still has a port. The refused row then connects to
        // a port where nobody listens.
        const QUrl url = c.peer.url(QStringLiteral("/live"));
        if (kind == QLatin1String("refused"))
            c.peer.stop();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^StreamRecorder: connect error: .+")));
        auto outcome = start(c.service->start(url));
        QTRY_VERIFY(outcome->done);
        // start() completes without an error even when the connection fails. The failure is
        // reported through the ended event, so callers must watch that.
        QVERIFY(!outcome->error);
        QCOMPARE(c.events.ended, (QList<std::pair<QString, bool>>{{StreamRecorderService::unreachableText(), true}}));
        QVERIFY(c.events.recordings.isEmpty());
        QVERIFY(c.filesOnDisk().isEmpty());
    }

    void aBrokenStreamKeepsWhatWasWritten()
    {
        IcyStreamFixture body(8192);
        body.title("A").audio(8192);
        CaptureFixture c;
        // The promised length is far beyond what is sent, so the abort is a broken transfer and
        // cannot pass for a normal end.
        c.serve("audio/mpeg", "8192", HttpHeaders{{"Content-Length", "1000000"}});
        QVERIFY(c.begin());
        c.send(body.bytes());
        QVERIFY(c.waitBytes(2 * 8192));
        c.advance(3s);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^StreamRecorder: stream error: .+")));
        c.writer->abort();
        QTRY_COMPARE(c.events.ended.size(), 1);
        QCOMPARE(c.events.ended.first(), std::make_pair(StreamRecorderService::stoppedSendingText(), false));
        // A lasted three seconds and is kept with its one interval. The file before it got no time
        // and is deleted as usual.
        QCOMPARE(c.titles(), QStringList{QStringLiteral("A")});
        QCOMPARE(CaptureFixture::contents(c.events.recordings.first()), body.audioBytes().sliced(8192));
    }

    void aFileThatCannotBeOpenedIsACaptureError()
    {
        QTemporaryDir root;
        // A plain file stands where a parent folder is needed, so creating the recordings folder
        // fails whatever rights the test user has.
        QFile blocker(root.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        CaptureFixture c(QStringLiteral("MP3"), root.filePath(QStringLiteral("not-a-folder/recordings")));
        c.serve("audio/mpeg", "8192");
        QVERIFY(c.begin());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StreamRecorder: cannot open ")));
        c.send(IcyStreamFixture(8192).title("A").bytes());
        QTRY_COMPARE(c.events.ended.size(), 1);
        QVERIFY(c.events.ended.first().first.startsWith(StreamRecorderService::writeFailedText(QString())));
        // The text must be longer than the bare message, so a reason has to follow it.
        QVERIFY(c.events.ended.first().first.size() > StreamRecorderService::writeFailedText(QString()).size());
        QVERIFY(c.events.ended.first().second);
        QVERIFY(c.events.recordings.isEmpty());
        QVERIFY(c.events.opened.isEmpty());
        // Bytes that reached no file are not counted, and no opened event may come for a file that
        // failed to open.
        QCOMPARE(c.events.bytes, 0);
        QVERIFY(c.connectionClosed());
    }
};

QTEST_GUILESS_MAIN(TestStreamRecorder)
#include "tst_stream_recorder.moc"
