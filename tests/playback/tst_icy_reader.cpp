/*
 * Runs IcyMetadataReader with the real QtHttpClient against a scripted HTTP peer and checks which
 * titles it reports and when it says it has ended. serve() registers a streamed answer, open()
 * starts the reader, and the peer's callback stores the writer under its path. A test waits for
 * connected(), then writes body bytes through that writer and watches m_titles and m_ended, which
 * slots connected in init() fill. Network events arrive through the event loop, so results are
 * awaited with the QTRY macros.
 */
#include "api/http_client.h"
#include "core/virtual_time.h"
#include "playback/icy_metadata_reader.h"
#include "scripted_http_peer.h"
#include "tst_icy_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

using OptionalHeader = std::optional<QByteArray>;
// An empty optional stands for a header that is absent, as opposed to one with an empty value.
Q_DECLARE_METATYPE(OptionalHeader)

class TestIcyReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<IcyMetadataReader> m_reader;
    // QPointer turns null when the peer deletes a writer, so a test can ask about a connection
    // that is already gone.
    QMap<QString, QPointer<ResponseWriter>> m_writers;
    QStringList m_titles;
    int m_ended = 0;

    // An endless ICY answer on path; the test writes the body through m_writers[path].
    void serve(const QString &path, const OptionalHeader &metaint = QByteArray("8"), const HttpHeaders &extra = {})
    {
        // The callback runs later, when a request arrives, so it copies its arguments. A second
        // request on the same path replaces the stored writer.
        m_peer->route("GET", path, Peer::Reply::streamed([this, path, metaint, extra](ResponseWriter *writer) {
            HttpHeaders headers{{"Content-Type", "audio/mpeg"}, {"icy-name", "Test FM"}};
            if (metaint)
                headers.set("icy-metaint", *metaint);
            // Merged last, so a test can add headers such as Content-Length to the usual answer.
            headers.merge(extra);
            writer->writeHead(200, headers);
            m_writers[path] = writer;
        }));
    }
    void open(const QString &path) { m_reader->titleStream(m_peer->url(path)); }
    // False before the first request too: value() gives a null pointer for an unknown path and
    // adds no entry, as operator[] would.
    bool connected(const QString &path) const { return m_writers.value(path) && m_writers.value(path)->isOpen(); }

private Q_SLOTS:
    void init()
    {
        // Runs before each test function and each data row. The scheduler comes first because the
        // HTTP client is built on it.
        m_scheduler = std::make_unique<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_reader = std::make_unique<IcyMetadataReader>(std::make_unique<QtHttpClient>(*m_scheduler));
        connect(m_reader.get(), &IcyMetadataReader::titleReceived, this, [this](const QString &t) { m_titles << t; });
        connect(m_reader.get(), &IcyMetadataReader::ended, this, [this]() { ++m_ended; });
        // QTest uses one object for all tests, so what the slots collected has to be emptied by
        // hand.
        m_titles.clear();
        m_ended = 0;
        m_writers.clear();
    }
    void cleanup()
    {
        // Reverse order of creation: the reader owns the client that was given the scheduler, so
        // the scheduler must be the last to go.
        m_reader.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    void titlesArriveInOrderOnceEach()
    {
        serve(QStringLiteral("/stream"));
        open(QStringLiteral("/stream"));
        QTRY_VERIFY(connected(QStringLiteral("/stream")));
        QCOMPARE(m_peer->requests().last().headers.value("Icy-MetaData"), OptionalHeader("1"));
        QVERIFY(m_reader->isActive());

        // Nine intervals lead to five signals. The immediate repeat is dropped, and the two empty
        // intervals and the block with just a StreamUrl report nothing. An empty StreamTitle does
        // count as a change, and "Artist - Song" is reported again once another title has come
        // between.
        IcyStreamFixture body(8);
        body.title("Artist - Song").title("Artist - Song").interval({}).interval("StreamTitle='';");
        body.title("It's Next").interval("StreamUrl='http://x/';").interval({}).title("Artist - Song");
        body.title("Ünïcödé");
        m_writers[QStringLiteral("/stream")]->write(body.bytes());
        const QStringList expected{QStringLiteral("Artist - Song"), QString(), QStringLiteral("It's Next"),
                                   QStringLiteral("Artist - Song"), QStringLiteral("Ünïcödé")};
        QTRY_COMPARE(m_titles, expected);

        // The end of the body ends the reader without a log line.
        m_writers[QStringLiteral("/stream")]->close();
        QTRY_COMPARE(m_ended, 1);
        QVERIFY(!m_reader->isActive());
        QCOMPARE(m_titles, expected);
    }

    void titleWaitsForTheWholeBlock()
    {
        serve(QStringLiteral("/stream"));
        open(QStringLiteral("/stream"));
        QTRY_VERIFY(connected(QStringLiteral("/stream")));
        const QByteArray bytes = IcyStreamFixture(8).title("First").title("Second").bytes();
        // The second block has 48 bytes, so this cut leaves 28 of them in the first write. The
        // field StreamTitle='Second'; takes 21 and is already complete there, yet it may be
        // reported only after the remaining 20 bytes.
        const qsizetype middleOfSecond = bytes.size() - 20;
        m_writers[QStringLiteral("/stream")]->write(bytes.first(middleOfSecond));
        QTRY_COMPARE(m_titles, QStringList{QStringLiteral("First")});
        m_writers[QStringLiteral("/stream")]->write(bytes.sliced(middleOfSecond));
        QTRY_COMPARE(m_titles, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    }

    void unusableAnswerEndsQuietly_data()
    {
        QTest::addColumn<OptionalHeader>("metaint");
        QTest::addColumn<QString>("log");
        // A missing header has a message of its own, while a value that cannot be used is quoted
        // in a connect error.
        QTest::newRow("no icy-metaint") << OptionalHeader()
                                        << QStringLiteral("^IcyMetadataReader: server does not support ICY metadata$");
        QTest::newRow("metaint 0") << OptionalHeader("0") << QStringLiteral("^IcyMetadataReader: connect error: .*\"0\"");
        QTest::newRow("metaint text") << OptionalHeader("lots")
                                      << QStringLiteral("^IcyMetadataReader: connect error: .*\"lots\"");
        QTest::newRow("negative metaint") << OptionalHeader("-8")
                                          << QStringLiteral("^IcyMetadataReader: connect error: .*\"-8\"");
    }
    void unusableAnswerEndsQuietly()
    {
        QFETCH(OptionalHeader, metaint);
        QFETCH(QString, log);
        serve(QStringLiteral("/stream"), metaint);
        // Has to be set before the reader starts. The test also fails if the message does not
        // come, so this checks the log as well.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(log));
        open(QStringLiteral("/stream"));
        QTRY_COMPARE(m_ended, 1);
        // The endless body is not read on: the connection goes down.
        QTRY_VERIFY(m_writers.value(QStringLiteral("/stream")).isNull()
                    || !m_writers.value(QStringLiteral("/stream"))->isOpen());
        QVERIFY(m_titles.isEmpty());
        QVERIFY(!m_reader->isActive());
    }

    void failedConnectionEnds_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("dropped before an answer") << false;
        QTest::newRow("refused") << true;
    }
    void failedConnectionEnds()
    {
        QFETCH(bool, refused);
        m_peer->route("GET", QStringLiteral("/stream"), Peer::Reply::drop());
        // Taken before stop(), so that the refused row aims at an address where nothing listens
        // any more.
        const QUrl url = m_peer->url(QStringLiteral("/stream"));
        if (refused)
            m_peer->stop();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^IcyMetadataReader: connect error: .+")));
        m_reader->titleStream(url);
        QTRY_COMPARE(m_ended, 1);
        QVERIFY(m_titles.isEmpty());
    }

    void brokenConnectionEndsWithAStreamError()
    {
        // A stream server's body ends when the connection does; one that announced its length
        // and stops short has broken.
        serve(QStringLiteral("/stream"), QByteArray("8"), HttpHeaders{{"Content-Length", "100000"}});
        // The title proves that the reader was past the headers and reading the body, so the
        // failure is logged as a stream error and not as a connect error.
        open(QStringLiteral("/stream"));
        QTRY_VERIFY(connected(QStringLiteral("/stream")));
        m_writers[QStringLiteral("/stream")]->write(IcyStreamFixture(8).title("Before").bytes());
        QTRY_COMPARE(m_titles.size(), 1);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^IcyMetadataReader: stream error: .+")));
        m_writers[QStringLiteral("/stream")]->abort();
        QTRY_COMPARE(m_ended, 1);
        QCOMPARE(m_titles, QStringList{QStringLiteral("Before")});
    }

    void closeEndsTheConnectionSilently_data()
    {
        QTest::addColumn<bool>("whileConnecting");
        QTest::newRow("while connecting") << true;
        QTest::newRow("while reading") << false;
    }
    void closeEndsTheConnectionSilently()
    {
        QFETCH(bool, whileConnecting);
        // The stalled route does not go through serve(), so there is no writer in this row; the
        // open connection is the sign that the request is under way.
        if (whileConnecting)
            m_peer->route("GET", QStringLiteral("/stream"), Peer::Reply::stall());
        else
            serve(QStringLiteral("/stream"));
        open(QStringLiteral("/stream"));
        QTRY_COMPARE(m_peer->openConnections(), 1);
        if (!whileConnecting) {
            QTRY_VERIFY(connected(QStringLiteral("/stream")));
            m_writers[QStringLiteral("/stream")]->write(IcyStreamFixture(8).title("One").bytes());
            QTRY_COMPARE(m_titles.size(), 1);
            // Sent, but not read before the close.
            m_writers[QStringLiteral("/stream")]->write(IcyStreamFixture(8).title("Two").bytes());
        }
        m_reader->close();
        QVERIFY(!m_reader->isActive());
        QTRY_COMPARE(m_peer->openConnections(), 0);
        // A second close() on an inactive reader must do nothing.
        m_reader->close();
        // Runs the event loop a little longer, so that a late title or ended signal would still be
        // counted below. ended stays at 0 because the caller closed the reader itself.
        QTest::qWait(50);
        QCOMPARE(m_titles, whileConnecting ? QStringList() : QStringList{QStringLiteral("One")});
        QCOMPARE(m_ended, 0);
    }

    void subscriberMayCloseOrDeleteInItsSlot_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("close") << false;
        QTest::newRow("delete") << true;
    }
    void subscriberMayCloseOrDeleteInItsSlot()
    {
        QFETCH(bool, destroy);
        // Connected after the recording slot from init(), and slots run in the order of
        // connection, so "A" is stored before the reader is closed or deleted. In the delete row
        // the sender is destroyed during its own signal, so it must not touch its members after
        // emitting.
        connect(m_reader.get(), &IcyMetadataReader::titleReceived, this, [this, destroy]() {
            if (destroy)
                m_reader.reset();
            else
                m_reader->close();
        });
        serve(QStringLiteral("/stream"));
        open(QStringLiteral("/stream"));
        QTRY_VERIFY(connected(QStringLiteral("/stream")));
        // Three titles in one write: the later ones arrive in the same chunk as the first.
        m_writers[QStringLiteral("/stream")]->write(IcyStreamFixture(8).title("A").title("B").title("C").bytes());
        QTRY_COMPARE(m_titles.size(), 1);
        QTRY_VERIFY(!connected(QStringLiteral("/stream")));
        QTest::qWait(50);
        QCOMPARE(m_titles, QStringList{QStringLiteral("A")});
        QCOMPARE(m_ended, 0);
    }

    void newStreamReplacesTheOld()
    {
        serve(QStringLiteral("/one"));
        serve(QStringLiteral("/two"));
        open(QStringLiteral("/one"));
        QTRY_VERIFY(connected(QStringLiteral("/one")));
        m_writers[QStringLiteral("/one")]->write(IcyStreamFixture(8).title("Same").bytes());
        // Waits for the first title, so that the old connection has a last title which could
        // wrongly suppress the same one on the new connection.
        QTRY_COMPARE(m_titles.size(), 1);

        open(QStringLiteral("/two"));
        QTRY_VERIFY(connected(QStringLiteral("/two")));
        // The old connection has to go down without an ended signal: replacing a stream is not the
        // end of the reader.
        QTRY_VERIFY(!connected(QStringLiteral("/one")));
        // Spelled in another case than in titlesArriveInOrderOnceEach; both lookups work because
        // header names are compared without regard to case.
        QCOMPARE(m_peer->requests().last().headers.value("icy-metadata"), OptionalHeader("1"));
        // The last title belongs to the old connection: the same title is news on the new one.
        m_writers[QStringLiteral("/two")]->write(IcyStreamFixture(8).title("Same").title("Other").bytes());
        QTRY_COMPARE(m_titles, (QStringList{QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("Other")}));
        QCOMPARE(m_ended, 0);
    }

    void destroyingTheReaderClosesTheConnection()
    {
        serve(QStringLiteral("/stream"));
        open(QStringLiteral("/stream"));
        QTRY_VERIFY(connected(QStringLiteral("/stream")));
        m_writers[QStringLiteral("/stream")]->write(IcyStreamFixture(8).title("A").bytes());
        QTRY_COMPARE(m_titles.size(), 1);
        // No close() comes first, so the destructor alone has to drop the connection, and it must
        // not emit ended.
        m_reader.reset();
        QTRY_VERIFY(!connected(QStringLiteral("/stream")));
        QCOMPARE(m_ended, 0);
    }
};

// Uses QCoreApplication, which gives the sockets an event loop without needing a display.
QTEST_GUILESS_MAIN(TestIcyReader)
#include "tst_icy_reader.moc"
