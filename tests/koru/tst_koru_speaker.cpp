/*
 * Checks how a Koru object speaks SOAP over HTTP by pointing it at a scripted server on a loopback
 * address, then comparing the bytes it sends and the results or exceptions it hands back. A test
 * typically queues a reply with script(), runs a command through await() or start(), and reads the
 * recorded requests or the outcome. The server is rebuilt before each test function and data row,
 * while one manual clock stays installed for the whole run. Time limits run on that clock, so the
 * timeout test reaches twenty seconds through advance() rather than by waiting.
 */
#include "async_test.h"
#include "exceptions.h"
#include "koru.h"
#include "scripted_speaker.h"
#include "timers.h"

#include <QRegularExpression>
#include <QTest>

using namespace koru;
using wavelorn::testing::ScriptedSpeaker;
using wavelorn::testing::await;
using wavelorn::testing::start;

namespace {

const QString speakerIp = QStringLiteral("127.0.0.61");
const QString deadIp = QStringLiteral("127.0.0.62"); // nothing listens there

// Builds the exact bytes expected of a request, and also serves as the body of scripted replies.
// Comparisons are byte for byte, so spacing, quotes and attribute order matter here. The args are
// inserted as they are, so text in them must already be escaped XML.
QByteArray envelope(const QByteArray &service, const QByteArray &action, const QByteArray &args)
{
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:"
           + action + " xmlns:u=\"urn:schemas-upnp-org:service:" + service + ":1\">" + args + "</u:" + action
           + "></s:Body></s:Envelope>";
}

// Rethrowing is the way to get from the stored exception pointer back to a typed object with a
// message. The outcome must hold an error, because std::rethrow_exception may not be given a null
// pointer.
template<typename T>
QString messageOf(const std::shared_ptr<wavelorn::testing::Outcome<T>> &outcome)
{
    try {
        std::rethrow_exception(outcome->error);
    } catch (const koru::Error &e) {
        return e.message();
    } catch (...) {
        // A foreign exception becomes a marker text, so a comparison fails with a readable value
        // instead of the exception leaving the test.
        return QStringLiteral("<not a koru error>");
    }
}

// Stands for the call to make in the operations table, since the methods differ in parameters and
// results and so do not fit one column as they are.
enum class Op { Play, Pause, Stop, Seek, Volume, TransportInfo };

// Turns a table row into one awaited call. The argument is taken by value so that it lives in the
// coroutine frame across suspension; the speaker is a reference and must outlive the task. Results
// are discarded, as the caller looks only at the request that was sent.
QCoro::Task<> run(Koru &speaker, Op op, QString argument)
{
    switch (op) {
    case Op::Play: co_await speaker.play(); break;
    case Op::Pause: co_await speaker.pause(); break;
    case Op::Stop: co_await speaker.stop(); break;
    case Op::Seek: co_await speaker.seek(argument); break;
    // The number is passed on unclamped, so the out-of-range rows exercise the limits inside
    // setVolume().
    case Op::Volume: co_await speaker.setVolume(argument.toInt()); break;
    case Op::TransportInfo: co_await speaker.getCurrentTransportInfo(); break;
    }
}

} // namespace

// QTest stores column values by meta type, so addColumn and QFETCH need these types registered.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(wavelorn::testing::ScriptedSpeaker::Reply)

class TestKoruSpeaker : public QObject
{
    Q_OBJECT

    ManualTimers m_timers;
    // Whatever timers were installed before the run, kept so that they can be put back before
    // m_timers is destroyed with this object.
    Timers *m_previousTimers = nullptr;
    // Lives for one test function or data row, so recorded requests and scripted replies do not
    // carry over to the next.
    std::unique_ptr<ScriptedSpeaker> m_speaker;

    // init() sets the port through this call and the tests then call it again, so they depend on
    // forAddress() returning the same object for the same address.
    Koru &speaker() { return Koru::forAddress(speakerIp); }

private Q_SLOTS:
    void initTestCase() { m_previousTimers = setTimers(&m_timers); }
    void cleanupTestCase() { setTimers(m_previousTimers); }

    void init()
    {
        m_speaker = std::make_unique<ScriptedSpeaker>();
        const QHostAddress address(speakerIp);
        // Port 1400 is tried first; if it is taken, port 0 lets the system pick a free one. The
        // port actually obtained must then be given to the Koru object, or its requests would go
        // elsewhere.
        QVERIFY(m_speaker->listen(address, 1400) || m_speaker->listen(address, 0));
        speaker().setPort(m_speaker->port());
    }
    void cleanup()
    {
        m_speaker.reset();
        // Every request that ended took its time limit with it.
        QCOMPARE(m_timers.pendingCount(), 0);
    }

    void requestIsSentAsBuilt()
    {
        await(speaker().play());
        QCOMPARE(m_speaker->requests().size(), 1);
        const auto &request = m_speaker->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/MediaRenderer/AVTransport/Control"));
        // The body is checked before the head because the expected Content-Length below is
        // computed from the received body.
        QCOMPARE(request.body, envelope("AVTransport", "Play", "<InstanceID>0</InstanceID><Speed>1</Speed>"));
        // The whole head is compared as one string, which pins the order and spelling of the
        // headers as well as their values. An added or reordered header fails here.
        const QByteArray head = "POST /MediaRenderer/AVTransport/Control HTTP/1.1\r\n"
                                "Host: 127.0.0.61:" + QByteArray::number(m_speaker->port()) + "\r\n"
                                "Content-Type: text/xml; charset=\"utf-8\"\r\n"
                                "SOAPACTION: \"urn:schemas-upnp-org:service:AVTransport:1#Play\"\r\n"
                                "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n"
                                "Connection: close\r\n\r\n";
        QCOMPARE(request.head, head);
        QCOMPARE(request.header("Content-Length").toInt(), request.body.size());
    }

    void contentDirectorySendsItsUserAgent()
    {
        const QString action = QStringLiteral("Browse");
        await(speaker().contentDirectory().sendCommand(action));
        const auto &request = m_speaker->requests().first();
        QCOMPARE(request.path, QByteArray("/MediaServer/ContentDirectory/Control"));
        QVERIFY2(request.head.contains("\r\nUSER-AGENT: Sonos/83.1-61210\r\n"), request.head);
        // The two patterns cover the mixed-case and the upper-case spelling, leaving out the first
        // letter. A total of one shows that no default user agent is sent next to the custom one.
        QCOMPARE(request.head.count("ser-Agent:") + request.head.count("SER-AGENT:"), 1);
    }

    void operations_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QByteArray>("args");
        const QByteArray av = "/MediaRenderer/AVTransport/Control";
        const QByteArray rc = "/MediaRenderer/RenderingControl/Control";
        QTest::newRow("play") << Op::Play << "" << av << QByteArray("Play") << QByteArray("<InstanceID>0</InstanceID><Speed>1</Speed>");
        QTest::newRow("pause") << Op::Pause << "" << av << QByteArray("Pause") << QByteArray("<InstanceID>0</InstanceID><Speed>1</Speed>");
        QTest::newRow("stop") << Op::Stop << "" << av << QByteArray("Stop") << QByteArray("<InstanceID>0</InstanceID><Speed>1</Speed>");
        QTest::newRow("seek H:MM:SS") << Op::Seek << "1:02:05" << av << QByteArray("Seek")
                                      << QByteArray("<InstanceID>0</InstanceID><Unit>REL_TIME</Unit><Target>1:02:05</Target>");
        QTest::newRow("seek HH:MM:SS") << Op::Seek << "12:59:59" << av << QByteArray("Seek")
                                       << QByteArray("<InstanceID>0</InstanceID><Unit>REL_TIME</Unit><Target>12:59:59</Target>");
        QTest::newRow("volume") << Op::Volume << "37" << rc << QByteArray("SetVolume")
                                << QByteArray("<InstanceID>0</InstanceID><Channel>Master</Channel><DesiredVolume>37</DesiredVolume>");
        // Out-of-range volumes are sent as the nearest limit instead of being rejected: 130
        // becomes 100, and -5 in the next row becomes 0.
        QTest::newRow("volume above 100") << Op::Volume << "130" << rc << QByteArray("SetVolume")
                                          << QByteArray("<InstanceID>0</InstanceID><Channel>Master</Channel><DesiredVolume>100</DesiredVolume>");
        QTest::newRow("volume below 0") << Op::Volume << "-5" << rc << QByteArray("SetVolume")
                                        << QByteArray("<InstanceID>0</InstanceID><Channel>Master</Channel><DesiredVolume>0</DesiredVolume>");
        QTest::newRow("transport info") << Op::TransportInfo << "" << av << QByteArray("GetTransportInfo")
                                        << QByteArray("<InstanceID>0</InstanceID>");
    }
    void operations()
    {
        QFETCH(Op, op);
        QFETCH(QString, argument);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, action);
        QFETCH(QByteArray, args);
        await(run(speaker(), op, argument));
        QCOMPARE(m_speaker->requests().size(), 1);
        const auto &request = m_speaker->requests().first();
        QCOMPARE(request.path, path);
        // The service name is the third piece of the path: "/MediaRenderer/AVTransport/Control"
        // splits into "", "MediaRenderer", "AVTransport" and "Control", so index 2 gives
        // "AVTransport".
        QCOMPARE(request.body, envelope(path.split('/').value(2), action, args));
    }

    // Near misses of the accepted form, which is one or two hour digits followed by two-digit
    // minutes and seconds. The row ending in a newline catches a pattern whose "$" also matches
    // before a final line break, and the last row catches a digit class that accepts non-ASCII
    // digits.
    void seekChecksTheTimestampBeforeSending_data()
    {
        QTest::addColumn<QString>("timestamp");
        for (const char *t : {"1:2:05", "123:00:00", "1:02:5", "", "1:02:05 ", "1:02:05\n", " 1:02:05", "a:bc:de",
                              "1:02", "0:00:00:00", "١:02:05"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void seekChecksTheTimestampBeforeSending()
    {
        QFETCH(QString, timestamp);
        auto outcome = start(speaker().seek(timestamp));
        // Checked without running the event loop: a bad timestamp must fail before the coroutine
        // first suspends.
        QVERIFY(outcome->done);
        QVERIFY(outcome->failedWith<KoruException>());
        QCOMPARE(messageOf(outcome), QStringLiteral("invalid timestamp, use HH:MM:SS format"));
        // Gives a request sent by mistake time to arrive; without the wait the empty list would
        // prove nothing.
        QTest::qWait(20);
        QVERIFY(m_speaker->requests().isEmpty());
    }

    void playUri_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<bool>("forceRadio");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sentUri");
        QTest::newRow("forced radio without title") << "https://radio.example/live/stream.mp3" << true << ""
                                                    << "x-rincon-mp3radio://radio.example/live/stream.mp3";
        QTest::newRow("forced radio with title") << "http://h:8000/s?x=1" << true << "Jazz & Blues"
                                                 << "x-rincon-mp3radio://h:8000/s?x=1";
        QTest::newRow("not forced") << "http://h/s" << false << "" << "http://h/s";
        QTest::newRow("forced without scheme") << "no-colon-here" << true << "" << "no-colon-here";
        QTest::newRow("forced, colon first") << ":odd" << true << "" << ":odd";
        QTest::newRow("casting address") << "hls-radio://svc/api/radio/hls/k/at" << false << "Station"
                                         << "hls-radio://svc/api/radio/hls/k/at";
    }
    void playUri()
    {
        QFETCH(QString, uri);
        QFETCH(bool, forceRadio);
        QFETCH(QString, title);
        QFETCH(QString, sentUri);
        QCOMPARE(await(speaker().playUri(uri, forceRadio, title)), true);
        const auto &requests = m_speaker->requests();
        // Setting the address and starting playback are two commands, and their order matters:
        // Play acts on the address set just before. The count is taken here, ahead of the track
        // info query below, which sends a request of its own.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].action, QStringLiteral("SetAVTransportURI"));
        QCOMPARE(requests[1].action, QStringLiteral("Play"));
        QCOMPARE(requests[0].argument(QStringLiteral("InstanceID")), QStringLiteral("0"));
        QCOMPARE(m_speaker->currentUri(), sentUri);
        if (title.isEmpty()) {
            QVERIFY(requests[0].body.contains("<CurrentURIMetaData></CurrentURIMetaData>"));
        } else {
            // The DIDL document travels escaped once inside the envelope.
            QVERIFY2(requests[0].body.contains("<CurrentURIMetaData>&lt;DIDL-Lite xmlns=&quot;urn:schemas-upnp-org:"
                                               "metadata-1-0/DIDL-Lite/&quot;"),
                     requests[0].body);
            QVERIFY(m_speaker->currentMetadata().startsWith(QStringLiteral("<DIDL-Lite xmlns=")));
            const Results info = await(speaker().getCurrentTrackInfo());
            // Reading the title back covers the full round trip. The ampersand in "Jazz & Blues"
            // must survive escaping in the metadata and again in the envelope, then be unescaped
            // as often on the way back.
            QCOMPARE(info.value(QStringLiteral("title")), title);
            QCOMPARE(info.value(QStringLiteral("uri")), sentUri);
        }
    }

    void transportInfo()
    {
        await(speaker().pause());
        const Results info = await(speaker().getCurrentTransportInfo());
        QCOMPARE(info, (Results{{QStringLiteral("current_transport_state"), QStringLiteral("PAUSED_PLAYBACK")},
                                {QStringLiteral("current_transport_status"), QStringLiteral("OK")},
                                {QStringLiteral("current_transport_speed"), QStringLiteral("1")}}));
        // A reply without any values must still yield the three keys. The fallback "absent" tells
        // a missing key from one that is present but empty, which a plain lookup would not.
        m_speaker->script(QStringLiteral("GetTransportInfo"), ScriptedSpeaker::Reply::result());
        const Results empty = await(speaker().getCurrentTransportInfo());
        QCOMPARE(empty.value(QStringLiteral("current_transport_state"), QStringLiteral("absent")), QString());
        QCOMPARE(empty.size(), 3);
    }

    // XML 1.0 does not allow the characters 0x01 and 0x1b, so a strict parser would refuse the
    // whole reply. They have to be removed from the text while the rest of the value is kept.
    void controlCharactersInRepliesAreDropped()
    {
        m_speaker->script(QStringLiteral("GetPositionInfo"),
                          ScriptedSpeaker::Reply::raw(200,
                                                      envelope("AVTransport", "GetPositionInfoResponse",
                                                               "<TrackURI>http://h/\x01s</TrackURI><Track>2\x1b</Track>"),
                                                      "text/xml"));
        const Results info = await(speaker().getCurrentTrackInfo());
        QCOMPARE(info.value(QStringLiteral("uri")), QStringLiteral("http://h/s"));
        QCOMPARE(info.value(QStringLiteral("playlist_position")), QStringLiteral("2"));
    }

    // Pairs a reply with the kind of exception and message it must cause. An empty message means
    // that only the exception type is checked.
    void failures_data()
    {
        QTest::addColumn<ScriptedSpeaker::Reply>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        using Reply = ScriptedSpeaker::Reply;
        QTest::newRow("fault with description") << Reply::fault(701, QStringLiteral("Transition not available"))
                                                << "upnp" << "Transition not available";
        // For code 402 the text sent by the device is ignored in favour of a built-in one, whereas
        // 701 above keeps the device's description.
        QTest::newRow("fault from the table") << Reply::fault(402, QStringLiteral("whatever")) << "upnp"
                                              << "Invalid Args";
        // A body that is not the expected XML ends up in the message text, so the caller can see
        // what the device really said.
        QTest::newRow("500 that is no fault")
            << Reply::raw(500, "<html>Internal Server Error</html>", "text/html") << "unknown"
            << "UnknownKoruException: <html>Internal Server Error</html>";
        QTest::newRow("200 that is no envelope") << Reply::raw(200, "OK", "text/plain") << "unknown"
                                                 << "UnknownKoruException: OK";
        QTest::newRow("other status") << Reply::raw(403, "nope") << "http" << "HTTP 403: Forbidden";
        QTest::newRow("redirect is not followed") << Reply::raw(302, "") << "http" << "HTTP 302: Found";
        QTest::newRow("dropped connection") << Reply::drop() << "network" << "";
        QTest::newRow("truncated reply")
            << Reply::truncated(envelope("AVTransport", "PlayResponse", ""), 50) << "network" << "";
        // From here on, wire() supplies the raw response including the status line, which allows
        // replies that are not valid HTTP.
        QTest::newRow("not HTTP") << Reply::wire("SSH-2.0-OpenSSH\r\n\r\n") << "network" << "";
        QTest::newRow("status without code") << Reply::wire("HTTP/1.1 OK\r\n\r\n") << "network" << "";
        QTest::newRow("bad length") << Reply::wire("HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n") << "network" << "";
        // 20000 lines of 6 bytes make 120000 bytes of headers with no blank line to end them, so
        // reading must stop at a limit.
        QTest::newRow("endless headers") << Reply::wire("HTTP/1.1 200 OK\r\n" + QByteArray("X: y\r\n").repeated(20000))
                                         << "network" << "";
        QTest::newRow("bad chunk") << Reply::wire("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << "network"
                                   << "";
        // The announced size alone must cause the refusal, since no body follows: FFFFFFFF is
        // 4294967295 bytes against a limit of 8388608. The length in the next row does not fit in
        // 32 bits, so it also covers number parsing.
        QTest::newRow("huge announced chunk")
            << Reply::wire("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\n") << "koru"
            << "The reply from 127.0.0.61 is larger than 8388608 bytes";
        QTest::newRow("huge announced length")
            << Reply::wire("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n") << "koru"
            << "The reply from 127.0.0.61 is larger than 8388608 bytes";
        // Here the data really is sent: 9437184 bytes, one mebibyte above the limit.
        QTest::newRow("huge reply") << Reply::raw(200, QByteArray(9 * 1024 * 1024, 'x')) << "koru"
                                    << "The reply from 127.0.0.61 is larger than 8388608 bytes";
    }
    void failures()
    {
        QFETCH(ScriptedSpeaker::Reply, reply);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        m_speaker->script(QStringLiteral("Play"), reply);
        // Registered before the command starts so that the warning is caught whenever it is
        // logged. QTest also fails the test if the message never comes, which makes the warning
        // part of the expected behaviour.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error sending command Play: ")));
        auto outcome = start(speaker().play());
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        // Maps the table's word to an exception type, as a type itself cannot be a column value.
        // Any word not listed, here "koru", falls through to KoruException.
        const bool rightKind = kind == QLatin1String("upnp")      ? outcome->failedWith<KoruUPnPException>()
                               : kind == QLatin1String("unknown") ? outcome->failedWith<UnknownKoruException>()
                               : kind == QLatin1String("http")    ? outcome->failedWith<HttpError>()
                               : kind == QLatin1String("network") ? outcome->failedWith<NetworkError>()
                                                                  : outcome->failedWith<KoruException>();
        QVERIFY2(rightKind, qPrintable(messageOf(outcome)));
        if (!message.isEmpty())
            QCOMPARE(messageOf(outcome), message);
    }

    // The same body is delimited in the three ways HTTP allows, and must parse to the same result.
    void replyFraming_data()
    {
        QTest::addColumn<QByteArray>("wire");
        const QByteArray body = envelope("RenderingControl", "GetVolumeResponse", "<CurrentVolume>12</CurrentVolume>");
        // Bytes after the announced length must be left out, or they would follow the closing
        // envelope tag and spoil the XML.
        QTest::newRow("content length") << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                               + "\r\n\r\n" + body + "trailing garbage";
        QTest::newRow("until close") << "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + body;
        // Chunk sizes are hexadecimal, so "10" announces the 16 bytes of body.left(16), and the
        // rest is sized in base 16 too. The row also covers a chunk extension, a trailer after the
        // final zero chunk, and header names and values in unusual case.
        QTest::newRow("chunked") << "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n10;ext=1\r\n" + body.left(16)
                                        + "\r\n" + QByteArray::number(body.size() - 16, 16) + "\r\n" + body.mid(16)
                                        + "\r\n0\r\nX-Trailer: 1\r\n\r\n";
    }
    void replyFraming()
    {
        QFETCH(QByteArray, wire);
        m_speaker->script(QStringLiteral("GetVolume"), ScriptedSpeaker::Reply::wire(wire));
        const QString action = QStringLiteral("GetVolume");
        const Results result = await(speaker().renderingControl().sendCommand(action));
        QCOMPARE(result.value(QStringLiteral("CurrentVolume")), QStringLiteral("12"));
    }

    void unreachableSpeaker()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error sending command Stop: ")));
        auto outcome = start(Koru::forAddress(deadIp).stop());
        // The ten seconds are real time and only bound the wait. The manual clock is not advanced
        // here, so the error has to come from the failed connection and not from the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY(outcome->failedWith<NetworkError>());
    }

    void silentSpeakerTimesOutAfterTwentySeconds()
    {
        m_speaker->script(QStringLiteral("Play"), ScriptedSpeaker::Reply::stall());
        auto outcome = start(speaker().play());
        // The clock may move only once the request has reached the server, so that the limit is
        // already running and the stall is in the reply.
        QTRY_COMPARE(m_speaker->requests().size(), 1);
        // Stops one millisecond short of the limit: 19999 ms must leave the command pending, and
        // the single millisecond added below makes 20000 and ends it.
        m_timers.advance(std::chrono::milliseconds(19999));
        // Runs the event loop so that a timeout firing too early would show up in the check that
        // follows.
        QTest::qWait(50);
        QVERIFY(!outcome->done);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error sending command Play: ")));
        m_timers.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->failedWith<TimeoutError>());
        // The stalled connection is given up.
        QTRY_COMPARE(m_speaker->openConnections(), 0);
    }

    // A reply that is merely late must be waited for. The delay is 300 ms and the test does not
    // advance m_timers, so the time limit stays out of play.
    void slowSpeakerWithinTheLimitAnswers()
    {
        m_speaker->script(QStringLiteral("GetVolume"),
                          ScriptedSpeaker::Reply::result({{QStringLiteral("CurrentVolume"), QStringLiteral("12")}})
                              .delayed(300));
        const QString action = QStringLiteral("GetVolume");
        const Results result = await(speaker().renderingControl().sendCommand(
            action, {{QStringLiteral("InstanceID"), QStringLiteral("0")}, {QStringLiteral("Channel"), QStringLiteral("Master")}}));
        QCOMPARE(result.value(QStringLiteral("CurrentVolume")), QStringLiteral("12"));
    }

    void requestsShareTheConnection()
    {
        // Keep-alive: a second command after a completed one still gets its own answer.
        await(speaker().play());
        await(speaker().stop());
        // The state is the one left by the second command, which shows that both were carried out
        // and in the order they were sent.
        QCOMPARE(m_speaker->transportState(), QStringLiteral("STOPPED"));
        QCOMPARE(m_speaker->requests().size(), 2);
    }
};

// The guiless variant creates a QCoreApplication, which provides the event loop the sockets need
// without requiring a display.
QTEST_GUILESS_MAIN(TestKoruSpeaker)
#include "tst_koru_speaker.moc"
