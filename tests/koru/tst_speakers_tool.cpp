// The wavelorn-speakers program, run as a process against a stand-in speaker on 127.0.0.2:1400.
#include "scripted_speaker.h"
#include "scripted_ssdp.h"

#include <QProcess>
#include <QTest>

using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

// Outcome of one run of the tool: exit code plus both output streams decoded as UTF-8.
struct Run
{
    // Stays -1 when the tool did not start, ran past the time limit or crashed. No test expects
    // -1, so these cases fail at the exit code comparison.
    int exitCode = -1;
    QString out;
    QString err;
};

// The request bodies are compared as whole strings, so attribute order, quoting and the absence of
// whitespace between elements matter here.
const QString kEnvelopeHead = u"<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                              " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"_s;
const QString kEnvelopeTail = u"</s:Body></s:Envelope>"_s;

// Builds the expected request body for one action. The action name fills both the opening and the
// closing element. The arguments are joined with + and not passed through arg(), so a percent sign
// in them is left alone; they must already be XML-escaped by the caller.
QString soapBody(const QString &service, const QString &action, const QString &arguments)
{
    return kEnvelopeHead + u"<u:%1 xmlns:u=\"urn:schemas-upnp-org:service:%2:1\">"_s.arg(action, service) + arguments
           + u"</u:%1>"_s.arg(action) + kEnvelopeTail;
}

} // namespace

// Lets a Reply be stored in a test data column and fetched again in failures(). The macro
// specialises a template of Qt's, so it has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(wavelorn::testing::ScriptedSpeaker::Reply)

class TestSpeakersTool : public QObject
{
    Q_OBJECT

    ScriptedSpeaker *m_speaker = nullptr;

    // Runs the tool while this event loop keeps the stand-in speaker answering.
    Run run(const QStringList &arguments)
    {
        QProcess process;
        // The arguments go to the process as a list without a shell, so the ampersand in a URL and
        // the spaces in a title arrive unchanged.
        process.start(QStringLiteral(SPEAKERS_TOOL), arguments);
        if (!process.waitForStarted(5000))
            return {};
        // Waiting with waitForFinished() here would block this thread's event loop: the speaker
        // could not answer and the tool would wait in vain. qWaitFor() keeps events flowing while
        // it checks the process state.
        if (!QTest::qWaitFor([&]() { return process.state() == QProcess::NotRunning; }, 30000)) {
            // A QProcess must not be destroyed while its process runs, so the killed one is waited
            // for before the early return.
            process.kill();
            process.waitForFinished();
            return {};
        }
        // After a crash exitCode() has no meaning, so it is replaced by -1. The streams are read
        // only now, since QProcess has buffered them up to the end of the process.
        Run r{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
              QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
        qInfo().noquote() << "$ wavelorn-speakers" << arguments.join(QLatin1Char(' ')) << "->" << r.exitCode << "\n"
                          << r.out + r.err;
        return r;
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so the request counts below start from
    // zero.
    void init()
    {
        m_speaker = new ScriptedSpeaker(this);
        // The tool is given an address without a port, so the speaker has to sit on the fixed port
        // 1400. If the address is taken or not available, this fails and the test function is not
        // run.
        QVERIFY(m_speaker->listen(QHostAddress(u"127.0.0.2"_s), 1400));
        m_speaker->setZoneGroupState(zoneGroupStatePayload(
            {{u"RINCON_L:7"_s, u"RINCON_L"_s,
              {{u"RINCON_L"_s, u"127.0.0.2"_s, u"Living Room"_s, false, false, {}, u"RINCON_L:LF,RF;RINCON_S:SW"_s,
                {{u"RINCON_S"_s, u"127.0.7.99"_s, u"Living Room"_s, true}}}}},
             {u"RINCON_K:2"_s, u"RINCON_K"_s, {{u"RINCON_K"_s, u"127.0.7.98"_s, u"Kitchen"_s}}}}));
    }
    void cleanup()
    {
        // Frees port 1400 before the next init() binds it again.
        delete m_speaker;
        m_speaker = nullptr;
    }

    void scanFindsTheSpeakerAndItsGroup()
    {
        const Run r = run({u"scan"_s, u"--network"_s, u"127.0.0.0/29"_s});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, u"127.0.0.2\tLiving Room\tRINCON_L:7\tcoordinator\n127.0.7.98\tKitchen\tRINCON_K:2\tcoordinator\n"_s);
    }

    void discoverAsksTheFirstSonosAnswer()
    {
        ScriptedSsdp network;
        QVERIFY(network.listen(QHostAddress(u"127.0.7.1"_s)));
        QVERIFY(network.addAnswer(QHostAddress(u"127.0.0.2"_s), ScriptedSsdp::sonosAnswer(u"127.0.0.2"_s)));
        // Sends the search to the scripted responder instead of the usual multicast address, using
        // whatever port that responder got.
        const Run r = run({u"discover"_s, u"--interface"_s, u"127.0.0.1"_s, u"--ssdp-to"_s,
                           u"127.0.7.1:%1"_s.arg(network.port())});
        QCOMPARE(r.exitCode, 0);
        // Only the start is compared, so further zones may follow; the full text is in the failure
        // message.
        QVERIFY2(r.out.startsWith(u"127.0.0.2\tLiving Room\tRINCON_L:7\tcoordinator\n"_s), qPrintable(r.out));
        // One discover run is expected to send exactly three searches.
        QCOMPARE(network.requests().size(), 3);
    }

    void groups()
    {
        const Run r = run({u"groups"_s, u"127.0.0.2"_s});
        QCOMPARE(r.exitCode, 0);
        // Kitchen's group comes first although init() lists it second, so the output order does
        // not follow the payload. Lines starting with a tab are members of the group above them,
        // and here the satellite is shown, unlike in scan.
        QCOMPARE(r.out, u"RINCON_K:2\t127.0.7.98\tKitchen\n"
                        "\t127.0.7.98\tKitchen\tcoordinator\n"
                        "RINCON_L:7\t127.0.0.2\tLiving Room\n"
                        "\t127.0.0.2\tLiving Room\tcoordinator\n"
                        "\t127.0.7.99\tLiving Room\tsatellite\n"_s);
    }

    // Each command reaches the speaker as exactly this SOAP request.
    void transportCommands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("soapAction");
        QTest::addColumn<QString>("body");
        const QString av = u"/MediaRenderer/AVTransport/Control"_s;
        // The metadata is an XML document carried as text inside another, so its own markup is
        // escaped once. The ampersand in the title is escaped twice: first as text of the inner
        // document, then together with that document.
        const QString didl =
            u"&lt;DIDL-Lite xmlns=&quot;urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/&quot;"
            " xmlns:dc=&quot;http://purl.org/dc/elements/1.1/&quot;"
            " xmlns:upnp=&quot;urn:schemas-upnp-org:metadata-1-0/upnp/&quot;"
            " xmlns:r=&quot;urn:schemas-rinconnetworks-com:metadata-1-0/&quot;&gt;"
            "&lt;item id=&quot;R:0/0/0&quot; parentID=&quot;R:0/0&quot; restricted=&quot;true&quot;&gt;"
            "&lt;dc:title&gt;Jazz &amp;amp; Blues&lt;/dc:title&gt;"
            "&lt;upnp:class&gt;object.item.audioItem.audioBroadcast&lt;/upnp:class&gt;"
            "&lt;desc id=&quot;cdudn&quot; nameSpace=&quot;urn:schemas-rinconnetworks-com:metadata-1-0/&quot;&gt;"
            "SA_RINCON65031_&lt;/desc&gt;&lt;/item&gt;&lt;/DIDL-Lite&gt;"_s;
        // With --radio the https scheme is expected to be replaced by x-rincon-mp3radio, while
        // host, path and query stay. The ampersand in the query is escaped once, since the URI is
        // plain text in the body.
        QTest::newRow("play as radio with a title")
            << QStringList{u"play"_s, u"127.0.0.2"_s, u"https://radio.example/live?x=1&y=2"_s, u"--radio"_s,
                           u"--title"_s, u"Jazz & Blues"_s}
            << av << u"\"urn:schemas-upnp-org:service:AVTransport:1#SetAVTransportURI\""_s
            << soapBody(u"AVTransport"_s, u"SetAVTransportURI"_s,
                        u"<InstanceID>0</InstanceID><CurrentURI>x-rincon-mp3radio://radio.example/live?x=1&amp;y=2"
                        "</CurrentURI><CurrentURIMetaData>"_s
                            + didl + u"</CurrentURIMetaData>"_s);
        // Without --radio the URL goes out as typed, and the metadata element is still present,
        // only empty.
        QTest::newRow("play plain")
            << QStringList{u"play"_s, u"127.0.0.2"_s, u"http://radio.example/stream"_s} << av
            << u"\"urn:schemas-upnp-org:service:AVTransport:1#SetAVTransportURI\""_s
            << soapBody(u"AVTransport"_s, u"SetAVTransportURI"_s,
                        u"<InstanceID>0</InstanceID><CurrentURI>http://radio.example/stream</CurrentURI>"
                        "<CurrentURIMetaData></CurrentURIMetaData>"_s);
        QTest::newRow("pause") << QStringList{u"pause"_s, u"127.0.0.2"_s} << av
                               << u"\"urn:schemas-upnp-org:service:AVTransport:1#Pause\""_s
                               << soapBody(u"AVTransport"_s, u"Pause"_s, u"<InstanceID>0</InstanceID><Speed>1</Speed>"_s);
        QTest::newRow("stop") << QStringList{u"stop"_s, u"127.0.0.2"_s} << av
                              << u"\"urn:schemas-upnp-org:service:AVTransport:1#Stop\""_s
                              << soapBody(u"AVTransport"_s, u"Stop"_s, u"<InstanceID>0</InstanceID><Speed>1</Speed>"_s);
        QTest::newRow("seek") << QStringList{u"seek"_s, u"127.0.0.2"_s, u"1:02:05"_s} << av
                              << u"\"urn:schemas-upnp-org:service:AVTransport:1#Seek\""_s
                              << soapBody(u"AVTransport"_s, u"Seek"_s,
                                          u"<InstanceID>0</InstanceID><Unit>REL_TIME</Unit><Target>1:02:05</Target>"_s);
        // Volume belongs to another service than the rows above, so path, SOAPACTION and namespace
        // change together.
        QTest::newRow("volume") << QStringList{u"volume"_s, u"127.0.0.2"_s, u"35"_s}
                                << u"/MediaRenderer/RenderingControl/Control"_s
                                << u"\"urn:schemas-upnp-org:service:RenderingControl:1#SetVolume\""_s
                                << soapBody(u"RenderingControl"_s, u"SetVolume"_s,
                                            u"<InstanceID>0</InstanceID><Channel>Master</Channel>"
                                            "<DesiredVolume>35</DesiredVolume>"_s);
    }
    void transportCommands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, path);
        QFETCH(QString, soapAction);
        QFETCH(QString, body);
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        const QList<ScriptedSpeaker::Request> &requests = m_speaker->requests();
        // Play takes two requests, setting the URI and then starting playback; the other commands
        // take one. The exact count also shows that the tool sends no topology query first.
        QCOMPARE(requests.size(), arguments.first() == QLatin1String("play") ? 2 : 1);
        const ScriptedSpeaker::Request &request = requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(QString::fromUtf8(request.path), path);
        QCOMPARE(QString::fromUtf8(request.header("SOAPACTION")), soapAction);
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=\"utf-8\""));
        QCOMPARE(QString::fromUtf8(request.body), body);
        // Only the play rows get here. Their second request has to be Play, sent after the URI was
        // set.
        if (requests.size() == 2) {
            QCOMPARE(requests[1].action, u"Play"_s);
            QCOMPARE(QString::fromUtf8(requests[1].body),
                     soapBody(u"AVTransport"_s, u"Play"_s, u"<InstanceID>0</InstanceID><Speed>1</Speed>"_s));
        }
    }

    // Two separate processes: the first sets a URI and starts playback, the second reads it back.
    // What info prints can therefore only come from the speaker's memory of the first run.
    void info()
    {
        QCOMPARE(run({u"play"_s, u"127.0.0.2"_s, u"http://radio.example/stream"_s, u"--radio"_s, u"--title"_s,
                      u"Night Jazz"_s})
                     .exitCode,
                 0);
        const Run r = run({u"info"_s, u"127.0.0.2"_s});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        QVERIFY(lines.contains(u"name: Living Room"_s));
        // The count of 2 includes the satellite, although it has no listener of its own.
        QVERIFY(lines.contains(u"group: RINCON_L:7 (coordinator 127.0.0.2 Living Room, 2 members)"_s));
        QVERIFY(lines.contains(u"transport state: PLAYING"_s));
        QVERIFY(lines.contains(u"title: Night Jazz"_s));
        QVERIFY(lines.contains(u"uri: x-rincon-mp3radio://radio.example/stream"_s));
    }

    // Exit codes expected here: 2 for a wrong command line, 3 when no complete answer arrives, 4
    // when the speaker refuses or answers with something unexpected, 1 when a scan finds nothing.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("scriptedAction"); // empty: none
        QTest::addColumn<ScriptedSpeaker::Reply>("reply");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const ScriptedSpeaker::Reply none;
        QTest::newRow("no command") << QStringList{} << QString() << none << 2 << u"No command given"_s;
        QTest::newRow("unknown command") << QStringList{u"dance"_s} << QString() << none << 2 << u"Unknown command: dance"_s;
        QTest::newRow("missing address") << QStringList{u"pause"_s} << QString() << none << 2
                                         << u"Wrong number of arguments for pause"_s;
        QTest::newRow("bad address") << QStringList{u"stop"_s, u"127.0.0.256"_s} << QString() << none << 2
                                     << u"Not a valid IPv4 address string: 127.0.0.256"_s;
        QTest::newRow("volume too high") << QStringList{u"volume"_s, u"127.0.0.2"_s, u"101"_s} << QString() << none << 2
                                         << u"The volume is a whole number from 0 to 100"_s;
        QTest::newRow("volume not a number") << QStringList{u"volume"_s, u"127.0.0.2"_s, u"loud"_s} << QString() << none
                                             << 2 << u"The volume is a whole number from 0 to 100"_s;
        // The minutes need two digits, so 1:2:05 is refused, while 1:02:05 in the seek row above
        // is accepted with its one-digit hour.
        QTest::newRow("bad timestamp") << QStringList{u"seek"_s, u"127.0.0.2"_s, u"1:2:05"_s} << QString() << none << 2
                                       << u"invalid timestamp, use HH:MM:SS format"_s;
        QTest::newRow("bad network") << QStringList{u"scan"_s, u"--network"_s, u"10.0.0.0/33"_s} << QString() << none
                                     << 2 << u"'10.0.0.0/33' is not a valid IPv4 network (use a.b.c.d/n)"_s;
        QTest::newRow("option of another command") << QStringList{u"pause"_s, u"127.0.0.2"_s, u"--radio"_s} << QString()
                                                   << none << 2 << u"--radio does not apply to pause"_s;
        // Nothing listens on this address. The expected message stops at the colon because the
        // reason after it depends on the system.
        QTest::newRow("unreachable") << QStringList{u"pause"_s, u"127.0.7.3"_s} << QString() << none << 3
                                     << u"Speaker 127.0.7.3 is unreachable: "_s;
        QTest::newRow("UPnP fault") << QStringList{u"pause"_s, u"127.0.0.2"_s} << u"Pause"_s
                                    << ScriptedSpeaker::Reply::fault(701, u"Transition not available"_s) << 4
                                    << u"Speaker 127.0.0.2 refused the command: UPnP error 701: Transition not available"_s;
        QTest::newRow("standard UPnP fault") << QStringList{u"volume"_s, u"127.0.0.2"_s, u"5"_s} << u"SetVolume"_s
                                             << ScriptedSpeaker::Reply::fault(402) << 4
                                             << u"Speaker 127.0.0.2 refused the command: UPnP error 402: Invalid Args"_s;
        // The HTTP exchange completes, so this is exit code 4 and not 3, even though the status is
        // 500 and the body is no fault.
        QTest::newRow("not SOAP") << QStringList{u"stop"_s, u"127.0.0.2"_s} << u"Stop"_s
                                  << ScriptedSpeaker::Reply::raw(500, "<html>busy</html>") << 4
                                  << u"Speaker 127.0.0.2 gave an unexpected answer: UnknownKoruException: <html>busy</html>"_s;
        // An answer that breaks off is treated like no answer at all: exit code 3 and the
        // unreachable message.
        QTest::newRow("truncated") << QStringList{u"info"_s, u"127.0.0.2"_s} << u"GetZoneGroupState"_s
                                   << ScriptedSpeaker::Reply::truncated("<s:Envelope>", 100) << 3
                                   << u"Speaker 127.0.0.2 is unreachable: "_s;
        QTest::newRow("nothing found") << QStringList{u"scan"_s, u"--network"_s, u"127.0.7.0/30"_s} << QString() << none
                                       << 1 << u"No speakers found"_s;
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, scriptedAction);
        QFETCH(ScriptedSpeaker::Reply, reply);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        if (!scriptedAction.isEmpty())
            m_speaker->script(scriptedAction, reply);
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, exitCode);
        // The message may stand alone or follow the program name, and text after it is allowed.
        QVERIFY2(r.err.startsWith(message) || r.err.startsWith(u"wavelorn-speakers: "_s + message), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        // A wrong command line has to be noticed before anything is sent, even in rows such as
        // volume 101 that name a reachable speaker.
        if (exitCode == 2)
            QCOMPARE(m_speaker->requests().size(), 0);
    }
};

// Gives the test a QCoreApplication, whose event loop QProcess and the sockets need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestSpeakersTool)
#include "tst_speakers_tool.moc"
