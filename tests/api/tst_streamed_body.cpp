// Request bodies read from disk as they are sent: the multipart writer and the client's upload.
#include "api/http_client.h"
#include "api/multipart_body.h"
#include "async_test.h"
#include "core/virtual_time.h"
#include "multipart_reader.h"
#include "scripted_http_peer.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// Seeded with the size, so a given size yields the same bytes on every run and a failure can be
// repeated. Random content also exposes chunks that were swapped, doubled or dropped, which a
// uniform fill would hide.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Replaces a file that already exists, which the "grew" row relies on. It ends the run through
// qFatal because QVERIFY cannot be used in a function that returns a value. The QFile is closed
// when the function returns, so the caller can read the file at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

// A body of known size whose bytes become readable only as far as the test allows.
class GatedBody final : public QIODevice
{
public:
    // Shared by the test and the device, because the client owns the device and may destroy it
    // while the test still needs the counters.
    struct State
    {
        QByteArray bytes;
        // Readable bytes counted from the start of the body, not from the current position.
        qint64 allowed = 0;
        // Highest position handed out so far; seeking back and reading again does not lower it.
        qint64 readUpTo = 0;
        // Becomes null by itself when the device is destroyed, so release() may be called at any
        // time.
        QPointer<GatedBody> device;
        // Opens the rest of the body. The signal is needed because a reader that was given 0 bytes
        // waits for readyRead before it tries again.
        void release()
        {
            allowed = bytes.size();
            if (device)
                Q_EMIT device->readyRead();
        }
    };

    explicit GatedBody(std::shared_ptr<State> state) : m_state(std::move(state))
    {
        m_state->device = this;
        // Unbuffered, so QIODevice does not read ahead and readUpTo shows what the client really
        // asked for.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Random access makes size() the length of the whole body, known from the start even while
    // part of it is held back.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_state->bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With 100000 bytes allowed, a read of 16384 at position 98304 gets 1696 and the next one
        // gets 0. The lower bound of 0 covers a position beyond the allowed part.
        const qint64 n = std::max<qint64>(0, std::min(maxSize, m_state->allowed - pos()));
        std::memcpy(data, m_state->bytes.constData() + pos(), size_t(n));
        m_state->readUpTo = std::max(m_state->readUpTo, pos() + n);
        // Zero means that nothing is available now; -1 would report a failure and could end the
        // upload.
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace

class TestStreamedBody : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<QtHttpClient> m_client;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_scheduler = std::make_unique<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_client = std::make_unique<QtHttpClient>(*m_scheduler);
    }
    void cleanup()
    {
        // The client goes first, before the scheduler it was built on and before the directory
        // that holds the files it may have open.
        m_client.reset();
        m_peer.reset();
        m_scheduler.reset();
        m_dir.reset();
    }

    void anUploadArrivesWholeWithItsExactLength_data()
    {
        QTest::addColumn<qsizetype>("fileSize");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QByteArray>("sentFilename");
        QTest::newRow("empty file") << qsizetype(0) << QStringLiteral("a.mp3") << QByteArray("a.mp3");
        QTest::newRow("one byte") << qsizetype(1) << QStringLiteral("b.ogg") << QByteArray("b.ogg");
        // 3 << 20 is 3145728 bytes, so the file has to pass through in many pieces.
        QTest::newRow("3 MB, larger than any read")
            << qsizetype(3 << 20) << QStringLiteral("c.mp3") << QByteArray("c.mp3");
        // A raw quote would end the filename and a raw line break would end the header, so they
        // are sent as %22, %0D and %0A. The next row shows that non-ASCII letters stay plain
        // UTF-8.
        QTest::newRow("quote and line break in the name")
            << qsizetype(100) << QStringLiteral("say \"hi\"\r\n.mp3") << QByteArray("say %22hi%22%0D%0A.mp3");
        QTest::newRow("non-ASCII name") << qsizetype(100) << QStringLiteral("Café.mp3") << QByteArray("Café.mp3");
    }
    void anUploadArrivesWholeWithItsExactLength()
    {
        QFETCH(qsizetype, fileSize);
        QFETCH(QString, filename);
        QFETCH(QByteArray, sentFilename);
        const QByteArray content = noise(fileSize);
        MultipartBody body;
        body.addField(QStringLiteral("metadata"), R"({"id":"r1"})");
        body.addFile(QStringLiteral("audio"), filename, "application/octet-stream",
                     writeFile(*m_dir, QStringLiteral("in.bin"), content));
        m_peer->route("PUT", QStringLiteral("/up"), Peer::Reply::json(200, "{}"));

        HttpRequest request;
        request.method = "PUT";
        request.url = m_peer->url(QStringLiteral("/up"));
        body.applyTo(request);
        QList<qint64> progress;
        request.onUploadProgress = [&progress](qint64 sent) { progress << sent; };
        const HttpResponse response = await(m_client->send(request));
        QCOMPARE(response.status, 200);

        const Peer::Request sent = m_peer->requestsTo(QStringLiteral("/up")).constFirst();
        // The length is announced up front and must match to the byte. Together with the absent
        // Transfer-Encoding this shows that the body is not sent in chunked form.
        QCOMPARE(sent.headers.value("Content-Length"), std::optional<QByteArray>(QByteArray::number(body.length())));
        QCOMPARE(sent.body.size(), body.length());
        QVERIFY(!sent.headers.contains("Transfer-Encoding"));
        const auto parts = readMultipart(sent.headers, sent.body);
        QVERIFY(parts);
        QCOMPARE(parts->size(), 2);
        QCOMPARE(parts->at(0).name(), QByteArray("metadata"));
        QVERIFY(!parts->at(0).headers.contains("content-type"));
        QCOMPARE(parts->at(0).data, QByteArray(R"({"id":"r1"})"));
        QCOMPARE(parts->at(1).name(), QByteArray("audio"));
        QCOMPARE(parts->at(1).filename(), sentFilename);
        QCOMPARE(parts->at(1).headers.value("content-type"), QByteArray("application/octet-stream"));
        QVERIFY(parts->at(1).data == content);
        QCOMPARE(body.fileSize(), qint64(fileSize));
        // fileOffset() and fileSize() must locate the file inside the finished body, after the
        // field and the part headers.
        QCOMPARE(sent.body.mid(body.fileOffset(), fileSize), content);
        QVERIFY(!progress.isEmpty());
        // Progress counts the whole body, including boundaries and part headers, so it ends above
        // the file size. Values may repeat but never fall.
        QCOMPARE(progress.constLast(), body.length());
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    }

    // Qt seeks back to the start when it sends the body again on a fresh connection.
    void theBodyReadsTheSameFromAnyPosition_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("chunk");
        // -1 and -2 are placeholders for the start of the file and the end of the body, whose
        // offsets are known only once the body is built. Position 20 lies in the first part's
        // header, 11 bytes after the 9 of "--fixed" and its line break, so reading on from there
        // crosses header, value and file.
        QTest::newRow("start, small reads") << qint64(0) << qint64(7);
        QTest::newRow("inside the field") << qint64(20) << qint64(4096);
        QTest::newRow("first byte of the file") << qint64(-1) << qint64(1000);
        QTest::newRow("end") << qint64(-2) << qint64(10);
    }
    void theBodyReadsTheSameFromAnyPosition()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, chunk);
        const QByteArray content = noise(50000);
        // A fixed boundary lets the start and end of the body be compared as literal text.
        MultipartBody body(QByteArrayLiteral("fixed"));
        body.addField(QStringLiteral("metadata"), "text value");
        body.addFile(QStringLiteral("audio"), QStringLiteral("x.mp3"), "application/octet-stream",
                     writeFile(*m_dir, QStringLiteral("x.mp3"), content));
        const std::unique_ptr<QIODevice> whole = body.open();
        QVERIFY(!whole->isSequential());
        QCOMPARE(whole->size(), body.length());
        const QByteArray expected = whole->readAll();
        QCOMPARE(qint64(expected.size()), body.length());
        QVERIFY(expected.endsWith("\r\n--fixed--\r\n"));
        QVERIFY(expected.startsWith("--fixed\r\nContent-Disposition: form-data; name=\"metadata\"\r\n\r\n"
                                    "text value\r\n"));

        if (from == -1)
            from = body.fileOffset();
        if (from == -2)
            from = body.length();
        const std::unique_ptr<QIODevice> device = body.open();
        // Half the body is read first, so the seek starts from a device that is already inside the
        // file and has to drop that state.
        device->read(body.length() / 2);
        QVERIFY(device->seek(from));
        QByteArray rest;
        while (!device->atEnd()) {
            const QByteArray piece = device->read(chunk);
            // An empty read before the end would otherwise keep this loop running for ever. In the
            // "end" row the loop is not entered and rest stays empty.
            QVERIFY(!piece.isEmpty());
            rest += piece;
        }
        QVERIFY(rest == expected.mid(from));
        QVERIFY(device->reset());
        QVERIFY(device->readAll() == expected);
    }

    void aFileThatChangedOrWentIsNotSent_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("grew") << QStringLiteral("grow");
        QTest::newRow("gone") << QStringLiteral("remove");
    }
    void aFileThatChangedOrWentIsNotSent()
    {
        QFETCH(QString, change);
        const QString path = writeFile(*m_dir, QStringLiteral("f.mp3"), noise(100));
        MultipartBody body;
        body.addFile(QStringLiteral("audio"), QStringLiteral("f.mp3"), "application/octet-stream", path);
        if (change == QLatin1String("grow"))
            writeFile(*m_dir, QStringLiteral("f.mp3"), noise(101));
        else
            QVERIFY(QFile::remove(path));
        // The file had 100 bytes when it was added. Now it has 101 or is missing, so the length
        // already worked out no longer holds and open() must refuse.
        QVERIFY_THROWS_EXCEPTION(AppError, body.open());

        HttpRequest request;
        request.method = "PUT";
        request.url = m_peer->url(QStringLiteral("/up"));
        body.applyTo(request);
        // The same refusal has to come back through the client as a failed outcome, and the peer
        // must not see even the start of a request.
        const auto outcome = start(m_client->send(request));
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->failedWith<AppError>());
        QVERIFY(m_peer->requests().isEmpty());
        // A path that is missing from the outset is refused by addFile() itself, without waiting
        // for open().
        QVERIFY_THROWS_EXCEPTION(AppError, body.addFile(QStringLiteral("again"), QStringLiteral("g"), "x/y",
                                                        m_dir->filePath(QStringLiteral("missing"))));
    }

    // Only pauses count: each part of the body sent starts the limit again, and it bounds the
    // wait from the last byte to the answer.
    void anUploadsLimitBoundsEachPauseNotTheWhole()
    {
        auto gate = std::make_shared<GatedBody::State>();
        gate->bytes = noise(200000);
        gate->allowed = gate->bytes.size() / 2;
        m_peer->route("PUT", QStringLiteral("/slow"), Peer::Reply::stall());
        HttpRequest request;
        request.method = "PUT";
        request.url = m_peer->url(QStringLiteral("/slow"));
        request.timeLimit = 30s;
        request.timeLimitScope = HttpRequest::TimeLimitScope::IdleUntilHeaders;
        // The lambda holds its own reference to the gate, so the state lives as long as the
        // request can still open a body.
        request.bodySource = [gate]() -> std::unique_ptr<QIODevice> { return std::make_unique<GatedBody>(gate); };
        qint64 lastProgress = 0;
        request.onUploadProgress = [&lastProgress](qint64 sent) { lastProgress = sent; };
        const auto outcome = start(m_client->send(request));
        // Waits until the first 100000 bytes are read and the upload is stuck at the gate; only
        // then does moving the clock measure a pause.
        QTRY_COMPARE(gate->readUpTo, gate->allowed);
        m_scheduler->advance(25s);
        QTest::qWait(20);
        QVERIFY(!outcome->done);

        gate->release();
        // All 200000 bytes have been sent, which restarts the limit at this moment of virtual
        // time.
        QTRY_COMPARE(lastProgress, qint64(gate->bytes.size()));
        QTRY_COMPARE(m_peer->requestsTo(QStringLiteral("/slow")).size(), 1);
        QVERIFY(m_peer->requests().constFirst().body == gate->bytes);
        // 25 s and 29 s make 54 s in all, well over the 30 s limit, yet the request must live
        // because neither pause reached 30 s. The last second completes 30 s since the final byte
        // and brings the TimeoutError.
        m_scheduler->advance(29s);
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        m_scheduler->advance(1s);
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->failedWith<TimeoutError>());
    }
};

QTEST_GUILESS_MAIN(TestStreamedBody)
#include "tst_streamed_body.moc"
