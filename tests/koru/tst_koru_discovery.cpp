/*
 * Tests the two ways of finding speakers: probing port 1400 across IPv4 networks, and an SSDP
 * search. For a scan, options become networks, networks become addresses, addresses are cut into
 * chunks that are probed side by side, and the first real speaker is asked for its zones. The pure
 * steps are checked with tables, the rest with real sockets on 127.0.9.x addresses, so port 1400
 * must be free there. Time limits run on virtual time that the tests advance by hand, while qWait
 * and qWaitFor let real socket events through.
 */
#include "async_test.h"
#include "discovery.h"
#include "ipv4_networks.h"
#include "koru.h"
#include "network_scan.h"
#include "scripted_speaker.h"
#include "scripted_ssdp.h"
#include "timers.h"
#include "zone_group_state.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace koru;
using namespace Qt::StringLiterals;
using namespace wavelorn::testing;
using namespace std::chrono_literals;

namespace {

QHostAddress ip(const char *text)
{
    return QHostAddress(QLatin1String(text));
}

// Addresses are compared as text here and in the two helpers below, so that a failed QCOMPARE
// prints readable lists.
QStringList texts(const QList<QHostAddress> &addresses)
{
    QStringList out;
    for (const QHostAddress &a : addresses)
        out.append(a.toString());
    return out;
}

QStringList ips(const QList<Koru *> &speakers)
{
    QStringList out;
    for (const Koru *s : speakers)
        out.append(s->ipAddress());
    return out;
}

// Walks the addresses by index up to count(), which also checks that at() is valid over that whole
// range.
QStringList scanned(const ScanAddresses &addresses)
{
    QStringList out;
    for (quint64 i = 0; i < addresses.count(); ++i)
        out.append(addresses.at(i).toString());
    return out;
}

// Installs virtual time for one test and forgets the cached zone-group state.
struct VirtualTime
{
    // Members are initialised in the order of their declaration, so time is already constructed
    // when its address goes to setTimers. Declaring previous first would install timers that do
    // not exist yet.
    VirtualTime() : previous(setTimers(&time)) { Koru::forAddress(QStringLiteral("127.0.0.1")).zoneGroupState().clearZoneGroups(); }
    // Runs before the time member is destroyed, so the old timers are back in place while the
    // pointer is still valid. Tests declare this object first, which makes it outlive the speakers
    // and pending outcomes declared after it.
    ~VirtualTime() { setTimers(previous); }
    ManualTimers time;
    Timers *previous;
};

// A speaker listening on port 1400 of a loopback address, whose zone-group state names itself
// (and a second, invisible, member) as one group.
struct LoopbackSpeaker
{
    // A constructor cannot return a failure, so the result of listen is kept in listening, and
    // tests must check it before they go on. The usual reason for false is that the port is
    // already taken at that address.
    explicit LoopbackSpeaker(const QString &address)
    {
        listening = device.listen(QHostAddress(address), Koru::defaultPort);
        // Both members carry the room name Loft. The last one has its invisible flag set and an
        // address where no test listens, so it must not turn up in the zones.
        device.setZoneGroupState(zoneGroupStatePayload(
            {{QStringLiteral("RINCON_L:1"), QStringLiteral("RINCON_L"),
              {{QStringLiteral("RINCON_L"), address, QStringLiteral("Loft")},
               {QStringLiteral("RINCON_M"), QStringLiteral("127.0.9.99"), QStringLiteral("Loft"), true}}}}));
    }
    ScriptedSpeaker device;
    bool listening = false;
};

// A port where connection attempts hang: a listener with a zero backlog whose one queue slot
// is taken, so the kernel drops further SYNs. -1 when that cannot be arranged here.
struct SilentPort
{
    SilentPort()
    {
        // If a step below fails, the constructor returns with port still 0, which the test reads
        // as a reason to skip. The descriptor may be open by then, and the destructor closes it in
        // that case too.
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7f000901); // 127.0.9.1
        // Port 0 lets the kernel pick a free port, and getsockname reads back which one it was.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(fd, 0) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Nothing calls accept on this listener, so a connection that completes stays in the queue
        // and keeps it full. The sockets have to live as long as the port is meant to be silent.
        for (int i = 0; i < 2; ++i) {
            auto filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress(QStringLiteral("127.0.9.1")), port);
            fillers.push_back(std::move(filler));
        }
        // connectToHost only starts the attempt. This wait runs the event loop in real time, so
        // that the queue is taken before the test makes its own attempt.
        QTest::qWait(100);
    }
    ~SilentPort()
    {
        fillers.clear();
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    quint16 port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
};

} // namespace

class TestKoruDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The count is the size of the network minus its first and last address: a /30 has 4 addresses
    // and gives 2, a /22 has 1024 and gives 1022. For /31 and /32 nothing is left, and the count
    // must be 0, not negative.
    void generateIpRange_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("prefix");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("own /24") << "192.168.1.20" << 24 << 254 << "192.168.1.1" << "192.168.1.254";
        QTest::newRow("/30") << "10.0.0.0" << 30 << 2 << "10.0.0.1" << "10.0.0.2";
        // With a /30 mask the last octet 7 becomes 4, so the network runs from .4 to .7 and its
        // hosts are .5 and .6.
        QTest::newRow("host bits masked") << "10.0.0.7" << 30 << 2 << "10.0.0.5" << "10.0.0.6";
        QTest::newRow("/29") << "127.0.0.0" << 29 << 6 << "127.0.0.1" << "127.0.0.6";
        QTest::newRow("/22") << "172.16.5.9" << 22 << 1022 << "172.16.4.1" << "172.16.7.254";
        QTest::newRow("/31") << "10.0.0.0" << 31 << 0 << "" << "";
        QTest::newRow("/32") << "10.0.0.1" << 32 << 0 << "" << "";
    }
    void generateIpRange()
    {
        QFETCH(QString, address);
        QFETCH(int, prefix);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // The namespace has to be written out, because inside the class the plain name means this
        // test slot.
        const QList<QHostAddress> range = koru::generateIpRange(QHostAddress(address), prefix);
        QCOMPARE(range.size(), count);
        // first() and last() must not be called on an empty list.
        if (count) {
            QCOMPARE(range.first().toString(), first);
            QCOMPARE(range.last().toString(), last);
        }
        // The list built here and the indexed addresses used by the scan have to agree for each
        // row, including those without hosts.
        const auto network = Ipv4Network::containing(QHostAddress(address).toIPv4Address(), prefix);
        QCOMPARE(texts(range), scanned(ScanAddresses({network})));
    }

    void networkEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("network"); // empty: not valid
        QTest::newRow("network") << "10.0.0.0/30" << "10.0.0.0/30";
        QTest::newRow("host bits") << "192.168.1.77/24" << "192.168.1.0/24";
        QTest::newRow("spaces") << " 127.0.0.0/29 " << "127.0.0.0/29";
        QTest::newRow("/0") << "1.2.3.4/0" << "0.0.0.0/0";
        QTest::newRow("no prefix") << "10.0.0.0" << "";
        QTest::newRow("prefix 33") << "10.0.0.0/33" << "";
        QTest::newRow("octet 256") << "10.0.256.0/24" << "";
        QTest::newRow("three octets") << "10.0.0/24" << "";
        QTest::newRow("name") << "speakers.local/24" << "";
        QTest::newRow("negative") << "10.0.0.0/-1" << "";
        QTest::newRow("IPv6") << "fe80::/64" << "";
        QTest::newRow("empty") << "" << "";
    }
    void networkEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, network);
        const auto parsed = Ipv4Network::parse(entry);
        // An entry that fails to parse becomes a null string, which compares equal to the empty
        // string in the table.
        QCOMPARE(parsed ? parsed->toString() : QString(), network);
    }

    // Only private networks of the interfaces are probed, each once, taken with minNetmask.
    void networksOfTheInterfaces_data()
    {
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<int>("minNetmask");
        QTest::addColumn<QStringList>("networks");
        QTest::newRow("home") << QStringList{u"192.168.1.20"_s} << 24 << QStringList{u"192.168.1.0/24"_s};
        QTest::newRow("public only") << QStringList{u"8.8.8.8"_s, u"172.32.0.1"_s, u"11.0.0.1"_s} << 24 << QStringList{};
        QTest::newRow("loopback and link-local") << QStringList{u"127.0.0.1"_s, u"169.254.3.4"_s} << 24 << QStringList{};
        QTest::newRow("all private ranges")
            << QStringList{u"10.1.2.3"_s, u"172.16.0.9"_s, u"172.31.255.1"_s, u"192.168.7.7"_s, u"192.168.7.8"_s, u"8.8.4.4"_s} << 24
            << QStringList{u"10.1.2.0/24"_s, u"172.16.0.0/24"_s, u"172.31.255.0/24"_s, u"192.168.7.0/24"_s};
        // A /28 covers 16 addresses, so the last octet 99 is rounded down to 96.
        QTest::newRow("minNetmask 28") << QStringList{u"10.1.2.99"_s} << 28 << QStringList{u"10.1.2.96/28"_s};
    }
    void networksOfTheInterfaces()
    {
        QFETCH(QStringList, interfaces);
        QFETCH(int, minNetmask);
        QFETCH(QStringList, networks);
        ScanOptions options;
        options.minNetmask = minNetmask;
        // The option must hold a list before the loop can append to it. Setting an empty one also
        // keeps the test away from the computer's own interfaces.
        options.interfaces = QList<QHostAddress>();
        for (const QString &i : interfaces)
            options.interfaces->append(QHostAddress(i));
        QStringList found;
        const ScanAddresses addresses = addressesToScan(options);
        for (const Ipv4Network &n : addresses.networks())
            found.append(n.toString());
        QCOMPARE(found, networks);
    }

    void namedNetworksReplaceTheInterfaces()
    {
        ScanOptions options;
        options.interfaces = QList<QHostAddress>{ip("192.168.1.20")};
        options.networksToScan = {QStringLiteral("10.0.0.0/30"), QStringLiteral("not a network"),
                                  QStringLiteral("127.0.0.8/30")};
        // Has to stand before the call that logs. It also makes the test fail if the warning does
        // not appear.
        QTest::ignoreMessage(QtWarningMsg, "'not a network' is not a valid IPv4 network");
        QCOMPARE(scanned(addressesToScan(options)),
                 (QStringList{u"10.0.0.1"_s, u"10.0.0.2"_s, u"127.0.0.9"_s, u"127.0.0.10"_s}));
    }

    // The chunk size is count divided by threads, rounded up. For 254 addresses and 64 probes that
    // is 4: 63 full chunks cover 252 addresses and the last one has 2. For 65 addresses it is 2,
    // which gives 32 full chunks and one with a single address, so fewer chunks than probes.
    void chunks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<int>("lastSize");
        QTest::newRow("/24 by 64") << 254 << 64 << 64 << 4 << 2;
        QTest::newRow("fewer addresses than probes") << 2 << 64 << 2 << 1 << 1;
        QTest::newRow("one more than probes") << 65 << 64 << 33 << 2 << 1;
        QTest::newRow("even") << 12 << 3 << 3 << 4 << 4;
        QTest::newRow("one probe") << 6 << 1 << 1 << 6 << 6;
        // Zero probes must not lead to a division by zero; the addresses go into one chunk, as if
        // one probe had been asked for.
        QTest::newRow("no probes asked") << 6 << 0 << 1 << 6 << 6;
        QTest::newRow("nothing") << 0 << 64 << 0 << 0 << 0;
    }
    void chunks()
    {
        QFETCH(int, count);
        QFETCH(int, threads);
        QFETCH(int, chunks);
        QFETCH(int, firstSize);
        QFETCH(int, lastSize);
        const QList<ScanChunk> parts = chunkAddresses(quint64(count), threads);
        QCOMPARE(parts.size(), chunks);
        // next is where the following chunk has to begin. Together with the final check against
        // count, this proves that each address belongs to exactly one chunk.
        quint64 next = 0;
        for (const ScanChunk &c : parts) {
            QCOMPARE(c.begin, next); // in order, no gaps, no overlaps
            QVERIFY(c.end > c.begin);
            next = c.end;
        }
        QCOMPARE(next, quint64(count));
        if (chunks) {
            QCOMPARE(int(parts.first().end - parts.first().begin), firstSize);
            QCOMPARE(int(parts.last().end - parts.last().begin), lastSize);
        }
    }

    // 64 probes at a time, each given up after 1 s: a /24 of silent hosts takes four limits.
    void scanOfSilentNetworkTakesFourTimeLimits()
    {
        VirtualTime t;
        int running = 0;
        int mostAtOnce = 0;
        QStringList probed;
        ScanOptions options;
        options.networksToScan = {QStringLiteral("10.0.0.0/24")};
        // The outer lambda is an ordinary function that passes all it needs as arguments to a
        // coroutine without captures. Arguments are copied into the coroutine frame, whereas
        // captures would stay in the temporary lambda object, which is gone before the sleep ends.
        options.checkIpAndPort = [&](QHostAddress address, Milliseconds limit) -> QCoro::Task<bool> {
            return [](QHostAddress address, Milliseconds limit, int *running, int *mostAtOnce,
                      QStringList *probed) -> QCoro::Task<bool> {
                probed->append(address.toString());
                *mostAtOnce = std::max(*mostAtOnce, ++*running);
                co_await timers().sleep(limit);
                --*running;
                co_return false;
            }(address, limit, &running, &mostAtOnce, &probed);
        };
        auto outcome = start(scanNetwork(64, 1.0, options));
        // The scan runs up to its first suspension inside start, so all 64 probes are already
        // asleep before any time has passed.
        QCOMPARE(running, 64);
        // Full chunks hold 4 addresses and probe them one after another, each taking the 1 s
        // limit. After three seconds the fourth address is still pending, and the next second ends
        // the scan.
        for (int second = 1; second <= 3; ++second) {
            t.time.advance(1000ms);
            QVERIFY(!outcome->done);
        }
        t.time.advance(1000ms);
        QVERIFY(outcome->done);
        QVERIFY(!outcome->error);
        // Two levels are checked: the outer value says that the scan returned, the empty inner one
        // that it found no speaker.
        QVERIFY(outcome->value && !*outcome->value);
        QCOMPARE(mostAtOnce, 64);
        QCOMPARE(probed.size(), 254);
        for (const QString &p : probed)
            QVERIFY2(p.startsWith(QLatin1String("10.0.0.")), qPrintable(p));
    }

    // Public and loopback interfaces leave no network to scan. That gives a warning and an empty
    // result without a single probe, as the counter in the replaced check shows.
    void scanWithNothingToProbe()
    {
        int probes = 0;
        ScanOptions options;
        options.interfaces = QList<QHostAddress>{ip("8.8.8.8"), ip("127.0.0.1")};
        options.checkIpAndPort = [&](QHostAddress, Milliseconds) -> QCoro::Task<bool> {
            ++probes;
            return []() -> QCoro::Task<bool> { co_return false; }();
        };
        QTest::ignoreMessage(QtWarningMsg, "No IP addresses to scan");
        QCOMPARE(await(scanNetwork(64, 1.0, options)), std::nullopt);
        QCOMPARE(probes, 0);
    }

    // Virtual time is not advanced by the test, so the answers should come from the connection
    // itself: accepted for the open port, refused for the closed one.
    void portCheck()
    {
        VirtualTime t;
        QTcpServer open;
        QVERIFY(open.listen(ip("127.0.9.1"), 0));
        QVERIFY(await(checkIpAndPort(ip("127.0.9.1"), open.serverPort(), 1000ms)));
        // The port must be read before close(), after which the server reports 0.
        const quint16 closed = open.serverPort();
        open.close();
        QVERIFY(!await(checkIpAndPort(ip("127.0.9.1"), closed, 1000ms)));
    }

    void portCheckGivesUpAfterItsTimeLimit()
    {
        VirtualTime t;
        SilentPort silent;
        if (!silent.port)
            QSKIP("cannot make a port that stays silent here");
        auto outcome = start(checkIpAndPort(ip("127.0.9.1"), silent.port, 1000ms));
        // A real pause, because a kernel that does answer needs some time to do so. In that case
        // there is no silence to measure, and the test is skipped.
        QTest::qWait(200);
        if (outcome->done)
            QSKIP("the kernel answered the connection attempt at once");
        // Stops one millisecond short of the limit, then lets waiting events run, to show that the
        // attempt does not end early. The next millisecond has to end it at once.
        t.time.advance(999ms);
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        t.time.advance(1ms);
        QVERIFY(outcome->done);
        QCOMPARE(outcome->value, false);
    }

    void scanFindsTheSpeakerAndItsZones()
    {
        VirtualTime t;
        LoopbackSpeaker speaker(QStringLiteral("127.0.9.2"));
        QVERIFY(speaker.listening);
        ScanOptions options;
        options.networksToScan = {QStringLiteral("127.0.9.0/29")};
        const auto zones = await(scanNetwork(64, 1.0, options));
        QVERIFY(zones);
        QCOMPARE(ips(*zones), QStringList{u"127.0.9.2"_s}); // the invisible member is left out
        QCOMPARE(await(Koru::forAddress(QStringLiteral("127.0.9.2")).playerName()), QStringLiteral("Loft"));
    }

    // The first speaker found stops the other chunks before their next address.
    void firstSpeakerStopsTheScan()
    {
        VirtualTime t;
        LoopbackSpeaker speaker(QStringLiteral("127.0.9.4"));
        QVERIFY(speaker.listening);
        QStringList probed;
        ScanOptions options;
        options.networksToScan = {QStringLiteral("127.0.9.0/29")}; // chunks .1-.3 and .4-.6
        // The address is recorded in the outer lambda, when the check is called. .4 answers
        // immediately, while the others wait for virtual time to move.
        options.checkIpAndPort = [&](QHostAddress address, Milliseconds limit) -> QCoro::Task<bool> {
            probed.append(address.toString());
            return [](QHostAddress address, Milliseconds limit) -> QCoro::Task<bool> {
                if (address == QHostAddress(QStringLiteral("127.0.9.4")))
                    co_return true;
                co_await timers().sleep(limit);
                co_return false;
            }(address, limit);
        };
        auto outcome = start(scanNetwork(2, 1.0, options));
        // Waits until the speaker has been asked once, so the find is known before the probe of .1
        // is released.
        QVERIFY(QTest::qWaitFor([&]() { return speaker.device.requests().size() == 1; }, 5000));
        QTest::qWait(50);
        // Ends the probe of .1. Its chunk would go on to .2 if the find did not stop it, and .5
        // would follow .4 in the other chunk; the recorded list rules out both.
        t.time.advance(1000ms);
        QVERIFY(QTest::qWaitFor([&]() { return outcome->done; }, 5000));
        QCOMPARE(probed, (QStringList{u"127.0.9.1"_s, u"127.0.9.4"_s}));
        QVERIFY(outcome->value && *outcome->value);
        QCOMPARE(ips(**outcome->value), QStringList{u"127.0.9.4"_s});
    }

    // An open port that is no speaker does not count.
    void openPortThatIsNoSpeaker()
    {
        VirtualTime t;
        ScriptedSpeaker notASpeaker;
        QVERIFY(notASpeaker.listen(ip("127.0.9.3"), Koru::defaultPort));
        notASpeaker.script(QStringLiteral("GetZoneGroupState"), ScriptedSpeaker::Reply::raw(404, "no"));
        ScanOptions options;
        options.networksToScan = {QStringLiteral("127.0.9.0/29")};
        QCOMPARE(await(scanNetwork(64, 1.0, options)), std::nullopt);
        // One request means that the refusal was taken as final and the device was not asked
        // again.
        QCOMPARE(notASpeaker.requests().size(), 1);
    }

    // The text is compared byte for byte: each line ends in a single newline, and an empty line
    // closes the request, which adds up to 120 bytes.
    void ssdpSearchRequestBytes()
    {
        const QByteArray request = ssdpSearchRequest();
        QCOMPARE(request.size(), 120);
        QCOMPARE(request, QByteArray("M-SEARCH * HTTP/1.1\nHOST: 239.255.255.250:1900\nMAN: \"ssdp:discover\"\n"
                                     "MX: 1\nST: urn:schemas-upnp-org:device:ZonePlayer:1\n\n"));
    }

    // Of two answers only the first that mentions Sonos counts; three rounds of the request.
    void discoverTakesTheFirstSonosAnswer()
    {
        VirtualTime t;
        LoopbackSpeaker speaker(QStringLiteral("127.0.9.12"));
        QVERIFY(speaker.listening);
        ScriptedSsdp network;
        QVERIFY(network.listen(ip("127.0.9.10")));
        QVERIFY(network.addAnswer(ip("127.0.9.11"), ScriptedSsdp::otherAnswer(QStringLiteral("127.0.9.11"))));
        QVERIFY(network.addAnswer(ip("127.0.9.12"), ScriptedSsdp::sonosAnswer(QStringLiteral("127.0.9.12"))));
        QVERIFY(network.addAnswer(ip("127.0.9.13"), ScriptedSsdp::sonosAnswer(QStringLiteral("127.0.9.13"))));

        DiscoverOptions options;
        // Binds the search to loopback and sends it to the scripted network in place of the
        // multicast address, so nothing leaves the computer.
        options.interfaces = QList<QHostAddress>{ip("127.0.0.1")};
        options.destination = network.address();
        options.destinationPort = network.port();
        const auto zones = await(discover(options));
        QVERIFY(zones);
        QCOMPARE(ips(*zones), QStringList{u"127.0.9.12"_s});
        QCOMPARE(network.requests(), (QList<QByteArray>{ssdpSearchRequest(), ssdpSearchRequest(), ssdpSearchRequest()}));
        // No speaker object may have been created for the answers that were passed over. This
        // holds as long as no other test in this program creates one for .11 or .13.
        QCOMPARE(Koru::existing(QStringLiteral("127.0.9.11")), nullptr);
        QCOMPARE(Koru::existing(QStringLiteral("127.0.9.13")), nullptr);
    }

    void discoverGivesUpAfterFiveSeconds()
    {
        VirtualTime t;
        ScriptedSsdp network;
        QVERIFY(network.listen(ip("127.0.9.10")));
        QVERIFY(network.addAnswer(ip("127.0.9.11"), ScriptedSsdp::otherAnswer(QStringLiteral("127.0.9.11"))));
        DiscoverOptions options;
        options.interfaces = QList<QHostAddress>{ip("127.0.0.1")};
        options.destination = network.address();
        options.destinationPort = network.port();
        auto outcome = start(discover(options));
        // Sending uses real sockets, so the test first waits for all three requests, then a little
        // longer for the answer that must be ignored. Only after that does it move the clock.
        QVERIFY(QTest::qWaitFor([&]() { return network.requests().size() == 3; }, 5000));
        QTest::qWait(50);
        t.time.advance(4999ms);
        QVERIFY(!outcome->done);
        t.time.advance(1ms);
        QVERIFY(outcome->done);
        QVERIFY(!outcome->error);
        QVERIFY(outcome->value && !*outcome->value);
    }

    void discoverWithoutUsableInterfaces_data()
    {
        QTest::addColumn<QStringList>("interfaces");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("not this computer's") << QStringList{u"192.0.2.77"_s};
    }
    void discoverWithoutUsableInterfaces()
    {
        QFETCH(QStringList, interfaces);
        DiscoverOptions options;
        options.interfaces = QList<QHostAddress>();
        for (const QString &i : interfaces)
            options.interfaces->append(QHostAddress(i));
        if (interfaces.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "No interfaces available for discovery");
        else
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot bind a discovery socket")));
        QCOMPARE(await(discover(options), 2000), std::nullopt);
    }

    // A device that says Sonos but does not answer SOAP ends discovery with nothing, no error.
    void discoverWinnerThatCannotBeAsked()
    {
        VirtualTime t;
        ScriptedSsdp network;
        QVERIFY(network.listen(ip("127.0.9.10")));
        QVERIFY(network.addAnswer(ip("127.0.9.14"), ScriptedSsdp::sonosAnswer(QStringLiteral("127.0.9.14"))));
        DiscoverOptions options;
        options.interfaces = QList<QHostAddress>{ip("127.0.0.1")};
        options.destination = network.address();
        options.destinationPort = network.port();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("answered the search but not its zones")));
        QCOMPARE(await(discover(options)), std::nullopt);
    }
};

// Creates a QCoreApplication, whose event loop the sockets and waits above depend on, without
// needing a display.
QTEST_GUILESS_MAIN(TestKoruDiscovery)
#include "tst_koru_discovery.moc"
