/*
 * Checks that a byte stream cut at arbitrary places is put back together into whole Ogg pages,
 * that chain boundaries are noticed, and that titles can be read from the collected header pages.
 * Most cases use hand-built pages, so page counts and offsets are known exactly; the last one
 * chains two encoded files. The feed() helper pushes a stream through one splitter in chosen chunk
 * sizes and notes what each page carried when it came out, which the tests then compare with the
 * input.
 */
#include "ogg_fixture.h"
#include "playback/audio_fixtures.h"
#include "recording/ogg_chain_tags.h"
#include "recording/ogg_page_splitter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

struct Split
{
    QList<QByteArray> pages;
    QList<int> chainStarts;
    QList<QByteArray> headersAt; // as each page left the splitter
    QByteArray headers;
};

// The sizes are used in rotation until the stream is used up, the last chunk being cut to what is
// left. The list must not be empty and must hold a positive size, or the loop cannot advance.
Split feed(const QByteArray &stream, const QList<int> &chunkSizes)
{
    OggPageSplitter splitter;
    Split out;
    qsizetype at = 0;
    int i = 0;
    while (at < stream.size()) {
        const qsizetype size = std::min<qsizetype>(chunkSizes.at(i++ % chunkSizes.size()), stream.size() - at);
        for (const OggPageSplitter::Page &p : splitter.add(QByteArrayView(stream).sliced(at, size))) {
            // Noted before the page is appended, so the number is the index of the page that
            // starts the chain: with four pages collected it is 4.
            if (p.startsNewChain)
                out.chainStarts << int(out.pages.size());
            out.pages << p.bytes;
            out.headersAt << p.headers;
        }
        at += size;
    }
    out.headers = splitter.headerBytes();
    return out;
}

} // namespace

class TestOggPageSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // GStreamer has to be initialised before its other calls; this slot runs once, ahead of all
    // tests.
    void initTestCase() { gst_init(nullptr, nullptr); }

    void pagesComeOutWholeHoweverTheBytesArrive_data()
    {
        QTest::addColumn<QList<int>>("chunks");
        QTest::newRow("all at once") << QList<int>{1 << 20};
        QTest::newRow("byte by byte") << QList<int>{1};
        // With these sizes the second chunk is exactly the stray "Ogg" and the third begins with a
        // real "OggS", so a possible pattern start has to be kept and then dropped.
        QTest::newRow("pattern split across chunks") << QList<int>{2, 3, 5, 7};
        QTest::newRow("odd sizes") << QList<int>{100, 27, 1000, 13};
    }
    void pagesComeOutWholeHoweverTheBytesArrive()
    {
        QFETCH(QList<int>, chunks);
        const QByteArray first = oggChain({"TITLE=One"});
        const QByteArray second = oggChain({"TITLE=Two"}, 9);
        // Bytes that are no page (a joined stream, noise) are skipped, "Ogg" on its own too.
        const QByteArray stream = QByteArrayLiteral("xxOgg") + first + QByteArrayLiteral("junk") + second;
        const Split split = feed(stream, chunks);
        // Each chain is two header pages and two audio pages, so two chains give eight pages and
        // the second begins at index 4. The first chain is not reported as a new one.
        QCOMPARE(split.pages.size(), 8);
        QCOMPARE(split.pages.join(), first + second);
        QCOMPARE(split.chainStarts, QList<int>{4});
        // The second chain's headers replaced the first's.
        QCOMPARE(split.headers, second.left(split.headers.size()));
        // The comparison above would also pass with empty headers; reading the title rules that
        // out.
        QCOMPARE(OggChainTags::fromHeaderPages(split.headers).displayTitle(), QStringLiteral("Two"));
        // Each page carries the headers of its own chain, even when one chunk holds both chains.
        QCOMPARE(OggChainTags::fromHeaderPages(split.headersAt.at(3)).title, QStringLiteral("One"));
        QVERIFY(split.headersAt.at(4).isEmpty()); // the new chain's headers are not complete yet
        QCOMPARE(OggChainTags::fromHeaderPages(split.headersAt.at(7)).title, QStringLiteral("Two"));
    }

    void headersAreTheFirstPagesUpToTheFirstPositiveGranule()
    {
        const QByteArray stream = oggChain({"ARTIST=Band", "TITLE=Song"});
        const Split whole = feed(stream, {1 << 20});
        // Pages 0 and 1 have granule 0; page 2 has 4096 and ends the headers.
        QCOMPARE(whole.headers, whole.pages.at(0) + whole.pages.at(1));

        // Joined after its first page: no headers, and no chain start either.
        const Split joined = feed(stream.mid(whole.pages.at(0).size()), {64});
        // Without the page flagged as first of stream, the comment page that follows cannot count
        // as a header.
        QVERIFY(joined.headers.isEmpty());
        QVERIFY(joined.chainStarts.isEmpty());

        // A new chain after joining late starts a chain with its own headers.
        const Split late = feed(stream.mid(whole.pages.at(0).size()) + oggChain({"TITLE=Next"}), {50});
        // The late join leaves three pages of the old chain, indexes 0 to 2, so the new chain
        // starts at 3.
        QCOMPARE(late.chainStarts, QList<int>{3});
        QCOMPARE(OggChainTags::fromHeaderPages(late.headers).title, QStringLiteral("Next"));
    }

    void aPartialPageWaitsAndEndlessHeadersAreGivenUp()
    {
        OggPageSplitter splitter;
        // 600 bytes are laced as 255, 255 and 90, so the page is 27 + 3 + 600 = 630 bytes and the
        // first call holds back 629.
        const QByteArray p = oggPage(kOggFirstOfStream, 0, {QByteArray(600, 'h')});
        QVERIFY(splitter.add(QByteArrayView(p).first(p.size() - 1)).isEmpty());
        QCOMPARE(splitter.pendingBytes(), p.size() - 1);
        QCOMPARE(splitter.add(QByteArrayView(p).last(1)).size(), 1);
        QCOMPARE(splitter.pendingBytes(), 0);

        // Header pages without end (a hostile stream): memory stays bounded.
        const QByteArray header = oggPage(0, 0, {QByteArray(60000, 'h')});
        // These pages have granule 0 and no first-of-stream flag, so they extend the headers begun
        // by the page above. The loop ends only once more than the maximum has been fed.
        for (qsizetype total = 0; total <= OggPageSplitter::maximumHeaderSize; total += header.size())
            splitter.add(header);
        // Giving up shows as complete but empty headers, so a caller waiting for completeness is
        // not left waiting.
        QVERIFY(splitter.headersComplete());
        QVERIFY(splitter.headerBytes().isEmpty());
        QVERIFY(splitter.pendingBytes() < OggPageSplitter::maximumPageSize);
    }

    void tagsOfVorbisAndOpusHeaders_data()
    {
        QTest::addColumn<QByteArray>("pages");
        QTest::addColumn<QString>("title");
        const QByteArray id = oggPage(kOggFirstOfStream, 0, {QByteArrayLiteral("\x01vorbis")});
        QTest::newRow("artist and title")
            << id + oggPage(0, 0, {vorbisComments({"artist=Band", "Title=Song"})}) << "Band - Song";
        QTest::newRow("title only, first one wins")
            << id + oggPage(0, 0, {vorbisComments({"TITLE=A", "TITLE=B"})}) << "A";
        QTest::newRow("opus") << oggPage(kOggFirstOfStream, 0, {QByteArray("OpusHead")})
                + oggPage(0, 0, {vorbisComments({"TITLE=Opus"}, "OpusTags")})
                              << "Opus";
        // A comment packet over 255 bytes spans segments; one over a page spans pages.
        const QByteArray longTitle = "TITLE=" + QByteArray(700, 'x');
        // The packet is 731 bytes, laced as 255, 255 and 221, so the reader has to join three
        // segments.
        const QByteArray comments = vorbisComments({longTitle});
        QByteArray spanning = oggPage(0, 0, {comments});
        QTest::newRow("packet of many segments") << id + spanning << QString(700, QLatin1Char('x'));
        // The entry announces 9 bytes but only 7 remain, so it yields no title instead of a
        // shortened one.
        QTest::newRow("lengths beyond the packet")
            << id + oggPage(0, 0, {vorbisComments({"TITLE=cut"}).chopped(2)}) << "";
        QTest::newRow("no comment packet") << id << "";
        QTest::newRow("not Ogg") << QByteArray("nothing here") << "";
    }
    void tagsOfVorbisAndOpusHeaders()
    {
        QFETCH(QByteArray, pages);
        QFETCH(QString, title);
        QCOMPARE(OggChainTags::fromHeaderPages(pages).displayTitle(), title);
    }

    // What the encoder makes: two tagged files one after the other are a chained stream.
    void aRealChainedStream()
    {
        QTemporaryDir dir;
        QByteArray stream;
        int n = 0;
        for (const QString &title : {QStringLiteral("First Tune"), QStringLiteral("Second Tune")}) {
            const QString path = dir.filePath(QStringLiteral("chain%1.ogg").arg(++n));
            const QString error = writeOggTone(path, 1.0, title);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            stream += file.readAll();
        }
        OggPageSplitter splitter;
        QStringList titles;
        QByteArray rebuilt;
        // Starts true because the first chain is not announced by startsNewChain. It stays set
        // until a page arrives with complete headers, so each chain gives one title even though
        // its headers end some pages after its start.
        bool pendingTitle = true;
        auto *random = QRandomGenerator::global();
        for (qsizetype at = 0; at < stream.size();) {
            // bounded(4096) gives 0 to 4095, so adding one keeps every chunk at least one byte
            // long and the loop moving.
            const qsizetype size = std::min<qsizetype>(1 + random->bounded(4096), stream.size() - at);
            for (const OggPageSplitter::Page &p : splitter.add(QByteArrayView(stream).sliced(at, size))) {
                rebuilt += p.bytes;
                pendingTitle = pendingTitle || p.startsNewChain;
                if (pendingTitle && p.headersComplete) {
                    titles << OggChainTags::fromHeaderPages(p.headers).displayTitle();
                    pendingTitle = false;
                }
            }
            at += size;
        }
        // The input is pages and nothing else, so every byte must come back in order.
        QCOMPARE(rebuilt, stream);
        QCOMPARE(titles, (QStringList{QStringLiteral("First Tune"), QStringLiteral("Second Tune")}));
    }
};

QTEST_GUILESS_MAIN(TestOggPageSplitter)
#include "tst_ogg_page_splitter.moc"
