/*
 * Drives a running speaker process through the koru client and plain HTTP, and checks discovery,
 * zone groups, volume, fault codes, the description page and startup failures. initTestCase()
 * starts one shared speaker on speakerIp, and cleanupTestCase() requires exit code 0 from it.
 * Tests that kill, end or regroup a speaker start their own on another 127.0.5.x address, because
 * the shared one has to outlive them. Several checks pair what the client got with what the
 * speaker logged, so both ends of a call are covered.
 */
#include "async_test.h"
#include "devspeaker_process.h"
#include "discovery.h"
#include "exceptions.h"
#include "koru.h"
#include "network_scan.h"
#include "zone_group_state.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

const QString speakerIp = u"127.0.5.2"_s;

struct Answer
{
    int status = 0;
    QByteArray body;
};

Answer fetch(const QByteArray &method, const QString &url)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    QNetworkReply *reply = network.sendCustomRequest(request, method, QByteArray());
    // A timeout returns the default Answer with status 0. A connection that never got an HTTP
    // response ends with 0 too, because the missing attribute converts to 0, so comparing the
    // status is enough for callers.
    if (!QTest::qWaitFor([reply]() { return reply->isFinished(); }, 10000))
        return {};
    Answer out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return out;
}

// The UPnP fault code a koru call ends with; 0 when it succeeds, -1 when it fails otherwise.
template<typename T>
int faultOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const koru::KoruUPnPException &fault) {
        return fault.errorCode();
    } catch (...) {
        return -1;
    }
    return 0;
}

} // namespace

class TestDevSpeakerControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevSpeakerProcess> m_speaker;

    // Tests compare found zones with &speaker() by pointer, so they rely on forAddress() handing
    // out the same object for an address each time.
    koru::Koru &speaker() { return koru::Koru::forAddress(speakerIp); }

private Q_SLOTS:
    void initTestCase()
    {
        m_speaker = std::make_unique<DevSpeakerProcess>(speakerIp, QStringList{u"--name"_s, u"Living Room"_s});
        QVERIFY(m_speaker->start());
    }

    // Runs before each test and each data row. The Koru object lives on between them, so group
    // state learned in one test must not answer for the next.
    void init() { speaker().zoneGroupState().clearZoneGroups(); }

    void cleanupTestCase() { QCOMPARE(m_speaker->stop(), 0); }

    void koruFindsTheSpeaker_data()
    {
        QTest::addColumn<bool>("search");
        QTest::newRow("unicast SSDP search") << true;
        QTest::newRow("probing port 1400 of a named network") << false;
    }
    void koruFindsTheSpeaker()
    {
        QFETCH(bool, search);
        std::optional<QList<koru::Koru *>> zones;
        if (search) {
            // The shared speaker runs with --no-multicast, so the search is sent straight to its
            // address instead of to the group. The log line then proves that the speaker was found
            // by that search.
            koru::DiscoverOptions options;
            options.interfaces = QList<QHostAddress>{QHostAddress(u"127.0.0.1"_s)};
            options.destination = QHostAddress(speakerIp);
            zones = await(koru::discover(options));
            QVERIFY(m_speaker->log().contains(u"SSDP search for urn:schemas-upnp-org:device:ZonePlayer:1 from 127.0.0.1"_s));
        } else {
            koru::ScanOptions options;
            options.networksToScan = {u"127.0.5.0/30"_s};
            zones = await(koru::scanNetwork(64, 1.0, options));
        }
        QVERIFY(zones);
        QCOMPARE(*zones, QList<koru::Koru *>{&speaker()});
        QCOMPARE(speaker().playerNameAttribute(), u"Living Room"_s);
        // The uid carries the address in hex: 127, 0, 5 and 2 become 7F, 00, 05 and 02. Changing
        // speakerIp therefore means changing the expected uids here and below.
        QCOMPARE(speaker().uid(), u"RINCON_00DE7F00050201400"_s);
    }

    void itAnswersSearchesToTheMulticastGroup()
    {
        // As a local object it is stopped by its destructor on every way out, including the early
        // returns inside QVERIFY and QSKIP.
        DevSpeakerProcess grouped(u"127.0.5.6"_s, {}, true);
        QVERIFY(grouped.start());
        // The log is read right after start() with no further wait, so the multicast line has to
        // be in by the time the listening line is. Where it is absent the test is skipped, not
        // failed.
        if (!grouped.log().contains(u"multicast 239.255.255.250:1900 on "_s))
            QSKIP("the loopback interface takes no multicast here");
        koru::DiscoverOptions options;
        options.interfaces = QList<QHostAddress>{QHostAddress(u"127.0.0.1"_s)};
        const auto zones = await(koru::discover(options));
        // Another test's speaker may have answered first; this one answered all the same.
        QVERIFY(zones && !zones->isEmpty());
        QVERIFY(grouped.waitForLog(u"SSDP search for urn:schemas-upnp-org:device:ZonePlayer:1 from 127.0.0.1"_s));
    }

    void itsZoneGroupStateIsOneGroupItLeads()
    {
        const QList<koru::ZoneGroup> groups = await(speaker().allGroups());
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().coordinator(), &speaker());
        QCOMPARE(groups.first().members(), QList<koru::Koru *>{&speaker()});
        QCOMPARE(groups.first().uid(), u"RINCON_00DE7F00050201400:1"_s);
        QVERIFY(speaker().isCoordinator());
        QVERIFY(!speaker().isSatellite());
        QCOMPARE(await(speaker().playerName()), u"Living Room"_s);
    }

    void volumeAndMuteAreKept()
    {
        // 130 is above the range and has to read back as 100. The raw GetVolume command fetches
        // the value from the speaker, so the check covers what it kept and not what the client was
        // told to set.
        await(speaker().setVolume(130));
        auto volume = await(speaker().renderingControl().sendCommand(
            u"GetVolume"_s, {{u"InstanceID"_s, u"0"_s}, {u"Channel"_s, u"Master"_s}}));
        QCOMPARE(volume.value(u"CurrentVolume"_s), u"100"_s);
        await(speaker().setVolume(35));
        volume = await(speaker().renderingControl().sendCommand(
            u"GetVolume"_s, {{u"InstanceID"_s, u"0"_s}, {u"Channel"_s, u"Master"_s}}));
        QCOMPARE(volume.value(u"CurrentVolume"_s), u"35"_s);
        // Muting comes first and unmuting last, which leaves the shared speaker unmuted for the
        // tests after this one.
        for (const QString &mute : {u"1"_s, u"0"_s}) {
            await(speaker().renderingControl().sendCommand(
                u"SetMute"_s, {{u"InstanceID"_s, u"0"_s}, {u"Channel"_s, u"Master"_s}, {u"DesiredMute"_s, mute}}));
            const auto muted = await(speaker().renderingControl().sendCommand(
                u"GetMute"_s, {{u"InstanceID"_s, u"0"_s}, {u"Channel"_s, u"Master"_s}}));
            QCOMPARE(muted.value(u"CurrentMute"_s), mute);
        }
        QVERIFY(m_speaker->log().contains(u"volume 35"_s));
    }

    // Holds only while no earlier test has loaded a URI into the shared speaker. The one test in
    // this class that tries, refusalsAreUpnpFaults(), runs later and expects a refusal; its play()
    // check needs the empty transport as well.
    void nothingLoadedReportsStoppedAndEmpty()
    {
        const auto transport = await(speaker().getCurrentTransportInfo());
        QCOMPARE(transport.value(u"current_transport_state"_s), u"STOPPED"_s);
        QCOMPARE(transport.value(u"current_transport_status"_s), u"OK"_s);
        QCOMPARE(transport.value(u"current_transport_speed"_s), u"1"_s);
        const auto track = await(speaker().getCurrentTrackInfo());
        QCOMPARE(track.value(u"uri"_s), QString());
        QCOMPARE(track.value(u"position"_s), u"0:00:00"_s);
        QCOMPARE(track.value(u"playlist_position"_s), u"0"_s);
    }

    void refusalsAreUpnpFaults()
    {
        // Each call gets one thing wrong, so each code has a single cause: an unknown action gives
        // 401, an instance other than 0 gives 718, a file URI gives 714 and a volume that is no
        // number gives 402.
        QCOMPARE(faultOf(speaker().avTransport().sendCommand(u"Dance"_s, {{u"InstanceID"_s, u"0"_s}})), 401);
        QCOMPARE(faultOf(speaker().avTransport().sendCommand(u"GetTransportInfo"_s, {{u"InstanceID"_s, u"3"_s}})), 718);
        QCOMPARE(faultOf(speaker().play()), 701); // nothing to play
        QCOMPARE(faultOf(speaker().avTransport().sendCommand(
                     u"SetAVTransportURI"_s,
                     {{u"InstanceID"_s, u"0"_s}, {u"CurrentURI"_s, u"file:///etc/passwd"_s}, {u"CurrentURIMetaData"_s, {}}})),
                 714);
        QCOMPARE(faultOf(speaker().renderingControl().sendCommand(
                     u"SetVolume"_s, {{u"InstanceID"_s, u"0"_s}, {u"Channel"_s, u"Master"_s}, {u"DesiredVolume"_s, u"loud"_s}})),
                 402);
        QCOMPARE(faultOf(speaker().contentDirectory().sendCommand(u"Browse"_s)), -1); // no such service: 404
        QVERIFY(m_speaker->isRunning());
    }

    void describesItselfOverHttp()
    {
        const Answer description = fetch("GET", u"http://127.0.5.2:1400/xml/device_description.xml"_s);
        QCOMPARE(description.status, 200);
        QVERIFY(description.body.contains("<deviceType>urn:schemas-upnp-org:device:ZonePlayer:1</deviceType>"));
        QVERIFY(description.body.contains("<roomName>Living Room</roomName>"));
        QVERIFY(description.body.contains("<UDN>uuid:RINCON_00DE7F00050201400</UDN>"));
        QVERIFY(description.body.contains("<controlURL>/MediaRenderer/AVTransport/Control</controlURL>"));
        const Answer status = fetch("GET", u"http://127.0.5.2:1400/dev/status"_s);
        QCOMPARE(status.status, 200);
        QVERIFY(status.body.contains("state: STOPPED"));
        // Stopping changes state, so the path exists for POST only. The POST succeeds even though
        // nothing is playing.
        QCOMPARE(fetch("GET", u"http://127.0.5.2:1400/dev/stop"_s).status, 404);
        QCOMPARE(fetch("POST", u"http://127.0.5.2:1400/dev/stop"_s).status, 200);
    }

    void aKilledSpeakerFailsKorusCallsClearly()
    {
        DevSpeakerProcess doomed(u"127.0.5.4"_s);
        QVERIFY(doomed.start());
        koru::Koru &gone = koru::Koru::forAddress(doomed.address());
        // This call has to succeed first. It shows that the speaker was reachable, so the failure
        // below comes from kill(), which also waits for the process to be gone.
        QCOMPARE(await(gone.getCurrentTransportInfo()).value(u"current_transport_state"_s), u"STOPPED"_s);
        doomed.kill();
        try {
            await(gone.getCurrentTransportInfo());
            QFAIL("a dead speaker answered");
        } catch (const koru::NetworkError &error) {
            QVERIFY2(error.message().startsWith(u"127.0.5.4: "_s), qPrintable(error.message()));
        }
    }

    void sigtermEndsItCleanly()
    {
        DevSpeakerProcess short_lived(u"127.0.5.5"_s);
        QVERIFY(short_lived.start());
        QCOMPARE(short_lived.stop(), 0);
        // stop() waits for the exit without reading the output, so the farewell line is still in
        // the pipe and log() collects it afterwards.
        QVERIFY(short_lived.log().contains(u"stopping (Terminated)"_s));
    }

    void startFailuresAreReported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such sink") << QStringList{u"--address"_s, u"127.0.5.7"_s, u"--sink"_s, u"nosuchsink"_s}
                                      << u"the sink \"nosuchsink\" does not work"_s;
        // This row and the next need the shared speaker alive, since it holds both ports on
        // speakerIp. With the default SSDP port the run already fails at 1900; moving SSDP to 1901
        // removes that clash and lets it get as far as the taken HTTP port 1400.
        QTest::newRow("address taken") << QStringList{u"--address"_s, speakerIp} << u"cannot bind SSDP on 127.0.5.2:1900"_s;
        QTest::newRow("port taken") << QStringList{u"--address"_s, speakerIp, u"--ssdp-port"_s, u"1901"_s}
                                    << u"cannot listen on 127.0.5.2:1400"_s;
    }
    void startFailuresAreReported()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A bare QProcess is used because DevSpeakerProcess::start() waits for a listening line
        // that must not come here.
        process.start(DevSpeakerProcess::binary(), arguments + QStringList{u"--no-multicast"_s});
        QVERIFY(process.waitForFinished(20000));
        // Exit code 1 stands for arguments that were accepted but a startup that failed. Refused
        // arguments end with 2, as badArgumentsAreRefused() checks.
        QCOMPARE(process.exitCode(), 1);
        const QString log = QString::fromUtf8(process.readAll());
        QVERIFY2(log.contains(message), qPrintable(log));
    }

    void badArgumentsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no address") << QStringList{};
        QTest::newRow("not an address") << QStringList{u"--address"_s, u"speaker.local"_s};
        QTest::newRow("bad uid") << QStringList{u"--address"_s, u"127.0.5.6"_s, u"--uid"_s, u"<x>"_s};
        QTest::newRow("unknown option") << QStringList{u"--address"_s, u"127.0.5.6"_s, u"--loud"_s};
    }
    void badArgumentsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(DevSpeakerProcess::binary(), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDevSpeakerControl)
#include "tst_devspeaker_control.moc"
