/*
 * Checks how an ICY body is taken apart and how its parts are read, with no network involved. The
 * bodies come from IcyStreamFixture, which also keeps the audio and padded blocks it put in, so
 * the expected values need no second decoder. demux() pushes a body through a fresh IcyDemuxer in
 * chosen pieces and collects what the two callbacks receive. The split tests ask for the same
 * result wherever the cuts fall, while the table tests give parseIcyTitle and parseIcyMetaint
 * single values.
 */
#include "playback/icy_parser.h"
#include "tst_icy_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

using OptionalTitle = std::optional<QString>;
using OptionalMetaint = std::optional<qint64>;
// Lets addColumn and QFETCH carry the type. An empty optional in a table means that no title may
// be found, which differs from a title that is present but empty.
Q_DECLARE_METATYPE(OptionalTitle)
Q_DECLARE_METATYPE(OptionalMetaint)

namespace {

// Audio is joined over all callbacks, so audioCalls is what tells apart two results with equal
// bytes that came in a different number of slices.
struct Demuxed
{
    QByteArray audio;
    QList<QByteArray> blocks;
    int audioCalls = 0;
};

// Feeds the pieces in order; the cut points are offsets into the whole body.
Demuxed demux(qint64 metaint, const QByteArray &body, const QList<qsizetype> &cuts)
{
    // One demuxer takes all the pieces, because its position inside an interval or block has to
    // survive from one feed() to the next.
    IcyDemuxer demuxer(metaint);
    Demuxed out;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    // The end of the body closes the last piece, so an empty list of cuts means a single feed.
    // Cuts must ascend and stay within the body, or sliced() gets an invalid range. For 10 bytes,
    // cuts 3 and 6 give pieces of 3, 3 and 4.
    ends.append(body.size());
    for (const qsizetype end : ends) {
        demuxer.feed(
            QByteArrayView(body).sliced(from, end - from),
            [&](QByteArrayView audio) {
                out.audio += audio.toByteArray();
                ++out.audioCalls;
            },
            [&](QByteArrayView block) { out.blocks.append(block.toByteArray()); });
        from = end;
    }
    return out;
}

// Gives the offsets that cut size bytes into pieces of step bytes, the last one possibly shorter:
// size 10 and step 3 give 3, 6, 9. The size itself is left out because demux() adds it. The step
// must be positive, or the loop does not end.
QList<qsizetype> everyCut(qsizetype size, qsizetype step)
{
    QList<qsizetype> cuts;
    for (qsizetype at = step; at < size; at += step)
        cuts.append(at);
    return cuts;
}

} // namespace

class TestIcyParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demuxSeparatesAudioFromBlocksAtAnySplit_data()
    {
        QTest::addColumn<int>("metaint");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<QList<QByteArray>>("blocks");

        // The chained calls return a reference to a temporary fixture that lives until the row()
        // call is over; streaming copies its data into the table before then.
        const auto row = [](const char *name, const IcyStreamFixture &f) {
            QTest::newRow(name) << f.metaint() << f.bytes() << f.audioBytes() << f.blocks();
        };
        // title("A") makes 29 bytes of text, so its length byte is 2 and three zero bytes fill the
        // block to 32.
        row("titles and empty intervals",
            IcyStreamFixture(7).title("A").interval({}).title("Bee - Sea").interval({}).audio(3));
        row("metaint 1", IcyStreamFixture(1).interval("x").interval({}).title("t").audio(1));
        // 255 * 16 = 4080 bytes is the most a length byte can announce. Read as a signed char,
        // that byte would be -1.
        row("longest block (length byte 255)", IcyStreamFixture(5).interval(QByteArray(4080, 'q')).audio(5));
        row("block of exactly 16 bytes", IcyStreamFixture(3).interval("0123456789abcdef").audio(2));
        // The explicit size 3 is needed: built from a plain C string, the array would stop at the
        // first zero byte.
        row("zero bytes inside a block are block bytes",
            IcyStreamFixture(4).interval(QByteArray("\0\0\0", 3) + "StreamTitle='z';").audio(4));
        row("ends inside audio", IcyStreamFixture(9).title("one").audio(4));
        row("ends after a length byte of 0", IcyStreamFixture(9).title("one").interval({}));
    }
    void demuxSeparatesAudioFromBlocksAtAnySplit()
    {
        QFETCH(int, metaint);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, audio);
        QFETCH(QList<QByteArray>, blocks);

        // The uncut body comes first, so a failure here points at the decoding itself and not at
        // state lost between feeds.
        const Demuxed whole = demux(metaint, body, {});
        QCOMPARE(whole.audio, audio);
        QCOMPARE(whole.blocks, blocks);

        // Two pieces cut at every offset: inside audio, at and after the length byte, inside
        // and at the edges of a block.
        for (qsizetype cut = 1; cut < body.size(); ++cut) {
            const Demuxed split = demux(metaint, body, {cut});
            QVERIFY2(split.audio == audio && split.blocks == blocks, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
        // Small steps spread one block over many feeds, and with step 1 each length byte arrives
        // alone. Steps 16 and 17 lie at and just above the unit in which blocks are sized.
        for (const qsizetype step : {1, 2, 3, 5, 16, 17}) {
            const Demuxed pieces = demux(metaint, body, everyCut(body.size(), step));
            QVERIFY2(pieces.audio == audio && pieces.blocks == blocks,
                     qPrintable(QStringLiteral("pieces of %1").arg(step)));
        }
    }

    void demuxCountsMetaintSixteenThousand()
    {
        // A length byte of 2 announces 32 bytes; a length byte of 0 is followed by audio at once.
        const QByteArray title = "StreamTitle='Artist - Song';";
        QByteArray body(16000, 'a');
        body += char(2) + title + QByteArray(32 - title.size(), '\0');
        body += QByteArray(16000, 'b') + char(0) + QByteArray(16000, 'c') + char(0) + QByteArray(10, 'd');

        IcyDemuxer demuxer(16000);
        QList<QByteArray> blocks;
        qsizetype audioBytes = 0;
        const auto feed = [&](QByteArrayView piece) {
            demuxer.feed(piece, [&](QByteArrayView a) { audioBytes += a.size(); },
                         [&](QByteArrayView b) { blocks.append(b.toByteArray()); });
        };
        // Stops right after the length byte: the block is announced, but none of its bytes has
        // come.
        feed(QByteArrayView(body).first(16001));
        QVERIFY(demuxer.inBlock());
        QCOMPARE(audioBytes, 16000);
        feed(QByteArrayView(body).sliced(16001, 32));
        QVERIFY(!demuxer.inBlock());
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().size(), 32);
        QCOMPARE(demuxer.audioLeft(), 16000);
        // The offset is 16000 audio bytes + 1 length byte + 32 block bytes. The rest holds two
        // length bytes of 0, which must not produce block callbacks, and ends 10 bytes into a new
        // interval.
        feed(QByteArrayView(body).sliced(16033));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(audioBytes, 16000 * 3 + 10);
        QCOMPARE(demuxer.audioLeft(), 16000 - 10);
    }

    void demuxPassesAudioAsSlices()
    {
        // One callback per run of audio, not per byte.
        const IcyStreamFixture f = IcyStreamFixture(1000).title("x").interval({}).audio(500);
        const Demuxed d = demux(f.metaint(), f.bytes(), {});
        QCOMPARE(d.audioCalls, 3);
        // The first interval takes 1000 + 1 + 32 bytes, so a cut at 1500 lands in the second run
        // of audio and splits it into two callbacks.
        QCOMPARE(demux(f.metaint(), f.bytes(), {1500}).audioCalls, 4);
    }

    void titleOfBlock_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<OptionalTitle>("title");
        const OptionalTitle none;
        // Fills up to a multiple of 16 and then adds 16 more zero bytes, so that even a text that
        // fits exactly gets padding: 15 bytes become 32, and 16 bytes also become 32.
        const auto padded = [](QByteArray text) {
            text.append(QByteArray((16 - text.size() % 16) % 16 + 16, '\0'));
            return text;
        };
        QTest::newRow("padded block") << padded("StreamTitle='Artist - Song';StreamUrl='';")
                                      << OptionalTitle(QStringLiteral("Artist - Song"));
        QTest::newRow("empty title") << padded("StreamTitle='';") << OptionalTitle(QString());
        QTest::newRow("only zero bytes") << QByteArray(32, '\0') << none;
        QTest::newRow("nothing") << QByteArray() << none;
        QTest::newRow("no StreamTitle") << padded("StreamUrl='http://radio.example/';") << none;
        QTest::newRow("case matters") << padded("streamtitle='x';") << none;
        QTest::newRow("no closing quote") << padded("StreamTitle='Artist - Song") << none;
        QTest::newRow("quote not followed by semicolon stays in the title")
            << padded("StreamTitle='It's My Life';") << OptionalTitle(QStringLiteral("It's My Life"));
        QTest::newRow("first quote-semicolon ends the title")
            << padded("StreamTitle='Rock';n'Roll';") << OptionalTitle(QStringLiteral("Rock"));
        QTest::newRow("doubled quotes") << padded("StreamTitle='''';") << OptionalTitle(QStringLiteral("''"));
        QTest::newRow("first match wins")
            << padded("StreamTitle='one';StreamTitle='two';") << OptionalTitle(QStringLiteral("one"));
        QTest::newRow("title after other fields")
            << padded("StreamUrl='x';StreamTitle='late';") << OptionalTitle(QStringLiteral("late"));
        QTest::newRow("a title never spans lines") << padded("StreamTitle='a\nb';") << none;
        QTest::newRow("match on a later line")
            << padded("StreamTitle='a\r\nStreamTitle='b';") << OptionalTitle(QStringLiteral("b"));
        // The literal is split in two because b is a hex digit and would otherwise be read as part
        // of the escape before it.
        QTest::newRow("unicode line separator ends a match") << padded("StreamTitle='a\xe2\x80\xa8" "b';") << none;
        QTest::newRow("utf-8") << padded("StreamTitle='Motörhead – Ace of Spades';")
                               << OptionalTitle(QStringLiteral("Motörhead – Ace of Spades"));
        QTest::newRow("latin-1 byte is replaced")
            << padded("StreamTitle='Caf\xe9 del Mar';") << OptionalTitle(QStringLiteral("Caf\uFFFD del Mar"));
        QTest::newRow("cut utf-8 sequence is replaced")
            << padded("StreamTitle='x\xc3';") << OptionalTitle(QStringLiteral("x\uFFFD"));
        // The text takes 20 bytes with its two written zeros; the 21st is the literal's own
        // terminator.
        QTest::newRow("zero byte inside is kept")
            << QByteArray("StreamTitle='A\0B';\0\0", 21) << OptionalTitle(QString::fromUtf8("A\0B", 3));
        QTest::newRow("padding of spaces") << QByteArray("StreamTitle='x';     ") << OptionalTitle(QStringLiteral("x"));
        QTest::newRow("semicolon missing") << padded("StreamTitle='x'") << none;
    }
    void titleOfBlock()
    {
        QFETCH(QByteArray, block);
        QFETCH(OptionalTitle, title);
        QCOMPARE(parseIcyTitle(block), title);
    }

    void titleSplitAcrossChunksAtEveryOffset()
    {
        // Held by value, since the chain returns a reference to a temporary that is gone after
        // this statement.
        const IcyStreamFixture f = IcyStreamFixture(6).title("Über – Ünter").interval({}).title("Next").audio(2);
        const QList<OptionalTitle> expected{QStringLiteral("Über – Ünter"), QStringLiteral("Next")};
        // The first cut visits each offset, the second moves in steps of 7 to limit the number of
        // pairs. Some cuts fall inside a multi-byte character, which decodes correctly only if the
        // block is joined first.
        for (qsizetype first = 1; first < f.bytes().size(); ++first) {
            for (qsizetype second = first + 1; second < f.bytes().size(); second += 7) {
                QList<OptionalTitle> titles;
                for (const QByteArray &block : demux(f.metaint(), f.bytes(), {first, second}).blocks)
                    titles.append(parseIcyTitle(block));
                QVERIFY2(titles == expected, qPrintable(QStringLiteral("cuts %1, %2").arg(first).arg(second)));
            }
        }
    }

    void metaintHeader_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<OptionalMetaint>("metaint");
        QTest::newRow("16000") << QByteArray("16000") << OptionalMetaint(16000);
        QTest::newRow("surrounding spaces") << QByteArray(" 8192 ") << OptionalMetaint(8192);
        QTest::newRow("1") << QByteArray("1") << OptionalMetaint(1);
        QTest::newRow("0") << QByteArray("0") << OptionalMetaint();
        QTest::newRow("negative") << QByteArray("-16000") << OptionalMetaint();
        // A leading plus is refused although the number after it would be valid, so a plain
        // integer conversion is not enough.
        QTest::newRow("signed") << QByteArray("+16000") << OptionalMetaint();
        QTest::newRow("empty") << QByteArray("") << OptionalMetaint();
        QTest::newRow("text") << QByteArray("abc") << OptionalMetaint();
        QTest::newRow("trailing text") << QByteArray("16000abc") << OptionalMetaint();
        QTest::newRow("fraction") << QByteArray("16000.5") << OptionalMetaint();
        // Above the qint64 maximum of about 9.2 * 10^18, so it has to be refused and not wrapped
        // or clamped.
        QTest::newRow("too large") << QByteArray("99999999999999999999") << OptionalMetaint();
    }
    void metaintHeader()
    {
        QFETCH(QByteArray, value);
        QFETCH(OptionalMetaint, metaint);
        QCOMPARE(parseIcyMetaint(value), metaint);
    }
};

QTEST_GUILESS_MAIN(TestIcyParser)
#include "tst_icy_parser.moc"
