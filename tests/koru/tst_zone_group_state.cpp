/*
 * Feeds zone group payloads into the ZoneGroupState of the default household and checks the
 * groups, zones and speaker attributes that result. The first tests hand text straight to
 * processPayload(); the later ones ask a Koru object, which fetches the payload from a scripted
 * speaker over HTTP. Those later tests run on virtual time, so the cache period and the request
 * time limit can be stepped through to the millisecond. The state and the Koru objects outlive a
 * single test, which is why the groups are cleared before each one and the fixture undoes what it
 * changed.
 */
#include "async_test.h"
#include "exceptions.h"
#include "koru.h"
#include "scripted_speaker.h"
#include "timers.h"
#include "zone_group_state.h"

#include <QScopeGuard>
#include <QTest>

using namespace koru;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace wavelorn::testing;

namespace {

// The last parameter is raw attribute text, quotes included, placed after ZoneName. The four
// values are filled in by a single arg() call, so a percent sign inside one of them is not taken
// for a placeholder.
QString member(const char *uuid, const char *ip, const char *name, const char *extra = "")
{
    return QStringLiteral("<ZoneGroupMember UUID=\"%1\" Location=\"http://%2:1400/xml/device_description.xml\""
                          " ZoneName=\"%3\" %4/>")
        .arg(QLatin1String(uuid), QLatin1String(ip), QLatin1String(name), QLatin1String(extra));
}

// Two listed groups (a stereo pair, a home theatre with two satellites) and one whose
// coordinator is not among its members.
QString household()
{
    // RINCON_A and RINCON_B follow each other with nothing between them. duplicates_data()
    // searches for exactly that joined text to swap them, so a change to either call has to be
    // repeated there; otherwise its row would silently compare identical payloads.
    return QStringLiteral(
               "<ZoneGroupState><ZoneGroups>\n"
               "  <ZoneGroup Coordinator=\"RINCON_A\" ID=\"RINCON_A:1\">\n    ")
           + member("RINCON_A", "10.9.0.1", "Living Room", "ChannelMapSet=\"RINCON_A:LF,LF;RINCON_B:RF,RF\" BootSeq=\"10\"")
           + member("RINCON_B", "10.9.0.2", "Living Room", "ChannelMapSet=\"RINCON_A:LF,LF;RINCON_B:RF,RF\" Invisible=\"1\"")
           + QStringLiteral("\n  </ZoneGroup>\n"
                            "  <ZoneGroup Coordinator=\"RINCON_C\" ID=\"RINCON_C:5\">\n"
                            "    <ZoneGroupMember UUID=\"RINCON_C\" Location=\"http://10.9.0.3:1400/xml/d.xml\" ZoneName=\"Den\""
                            " HTSatChanMapSet=\"RINCON_C:LF,RF;RINCON_D:LR;RINCON_E:RR\" IsZoneBridge=\"1\">\n"
                            "      <Satellite UUID=\"RINCON_D\" Location=\"http://10.9.0.4:1400/xml/d.xml\" ZoneName=\"Den\""
                            " HTSatChanMapSet=\"RINCON_C:LF,RF;RINCON_D:LR;RINCON_E:RR\" Invisible=\"1\"/>\n"
                            "      <Satellite UUID=\"RINCON_E\" Location=\"http://10.9.0.5:1400/xml/d.xml\" ZoneName=\"Den\""
                            " HTSatChanMapSet=\"RINCON_C:LF,RF;RINCON_D:LR;RINCON_E:RR\" Invisible=\"1\"/>\n"
                            "    </ZoneGroupMember>\n"
                            "  </ZoneGroup>\n"
                            "  <ZoneGroup Coordinator=\"RINCON_X\" ID=\"RINCON_X:9\">")
           + member("RINCON_F", "10.9.0.6", "Bath")
           + QStringLiteral("</ZoneGroup>\n</ZoneGroups><VanishedDevices/></ZoneGroupState>");
}

// forAddress() hands out one shared object per address, so the tests can compare the returned
// pointers to check identity.
Koru *speaker(const char *ip)
{
    return &Koru::forAddress(QLatin1String(ip));
}

// Keeps the order of the list, so comparing the result checks order as well as membership.
QStringList ips(const QList<Koru *> &speakers)
{
    QStringList out;
    for (const Koru *s : speakers)
        out.append(s->ipAddress());
    return out;
}

ZoneGroupState &state()
{
    return ZoneGroupState::forHousehold(QStringLiteral("default"));
}

// Kitchen is written first on purpose of nothing but the input: after normalisation Hall comes
// first, because RINCON_H sorts before RINCON_K. Only Kitchen's name varies, which lets a test
// tell a fresh answer from a cached one.
QByteArray kitchenAndHall(const QString &kitchenName)
{
    return zoneGroupStatePayload({{QStringLiteral("RINCON_K:3"), QStringLiteral("RINCON_K"),
                                   {{QStringLiteral("RINCON_K"), QStringLiteral("127.0.9.20"), kitchenName}}},
                                  {QStringLiteral("RINCON_H:1"), QStringLiteral("RINCON_H"),
                                   {{QStringLiteral("RINCON_H"), QStringLiteral("127.0.9.21"), QStringLiteral("Hall")}}}});
}

// Turns a stored exception into a word that fits a data column. Handlers are tried from top to
// bottom, so a derived class has to stand before its base; with KoruException moved up, the kinds
// derived from it would be reported as plain koru.
QString failureKind(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so the case without an error is settled first.
    if (!error)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const KoruUPnPException &) {
        return QStringLiteral("upnp");
    } catch (const UnknownKoruException &) {
        return QStringLiteral("unknown");
    } catch (const HttpError &) {
        return QStringLiteral("http");
    } catch (const TimeoutError &) {
        return QStringLiteral("timeout");
    } catch (const NetworkError &) {
        return QStringLiteral("network");
    } catch (const KoruException &) {
        return QStringLiteral("koru");
    } catch (...) {
        return QStringLiteral("other");
    }
}

// A speaker on a free port of 127.0.9.20 whose Koru talks to it; virtual time meanwhile.
struct SpeakerFixture
{
    // Members are initialised in the order of their declaration: the virtual clock exists before
    // it is installed here, and it is installed before the device is constructed.
    SpeakerFixture() : previousTimers(setTimers(&time))
    {
        // Port 0 lets the system choose a free port, which is then passed on to the Koru object;
        // by default that would use the standard port.
        QVERIFY(device.listen(QHostAddress(QStringLiteral("127.0.9.20")), 0));
        kitchen.setPort(device.port());
        device.setZoneGroupState(kitchenAndHall(QStringLiteral("Kitchen")));
    }
    // The Koru object and the timer setting outlive the fixture. Without these two lines a later
    // test would talk to a closed port, and the global timer pointer would refer to a destroyed
    // clock. The body runs before the members are destroyed, so the clock is still valid here.
    ~SpeakerFixture()
    {
        kitchen.setPort(Koru::defaultPort);
        setTimers(previousTimers);
    }
    // Counts requests that reached the device, so an answer taken from the cache does not raise
    // it.
    int polls() const { return int(device.requestsFor(QStringLiteral("GetZoneGroupState")).size()); }

    ManualTimers time;
    Timers *previousTimers;
    ScriptedSpeaker device;
    // A reference to the shared object for this address, not a copy; changes to its port are seen
    // by everyone who asks for the same address.
    Koru &kitchen = Koru::forAddress(QStringLiteral("127.0.9.20"));
};

} // namespace

// Needed for the reply column of pollFailures_data().
Q_DECLARE_METATYPE(wavelorn::testing::ScriptedSpeaker::Reply)

class TestZoneGroupState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Also runs before each data row, so no row starts with the groups of the one before.
    void init() { state().clearZoneGroups(); }

    void normalisationSortsChildrenAndDropsText()
    {
        // Covers three sort cases. X has neither attribute and comes first; the G elements are
        // ordered by Coordinator, a before b. For the M elements UUID decides: 1 comes before 2,
        // although only the first has a Coordinator, which would have put it last if that counted
        // first.
        const QString payload = QStringLiteral("<R>text<G Coordinator=\"b\"/><G Coordinator=\"a\"><M UUID=\"2\"/>"
                                               "<M UUID=\"1\" Coordinator=\"0\"/></G>\n<X/></R>");
        QCOMPARE(ZoneGroupState::normalizePayload(payload).value_or(QString()),
                 QStringLiteral("<R><X/><G Coordinator=\"a\"><M UUID=\"1\" Coordinator=\"0\"/><M UUID=\"2\"/></G>"
                                "<G Coordinator=\"b\"/></R>"));
        // Input that is not well-formed gives no value instead of a partly normalised text.
        QVERIFY(!ZoneGroupState::normalizePayload(QStringLiteral("<R><G></R>")));
    }

    void groupsMembersAndSatellites()
    {
        state().processPayload(household(), QStringLiteral("10.9.0.1"));

        const QList<ZoneGroup> &groups = state().groups();
        QCOMPARE(groups.size(), 2); // RINCON_X:9 has no coordinator among its members
        // Groups are held in the sorted order, so index 0 is the group coordinated by RINCON_A and
        // index 1 that of RINCON_C.
        QCOMPARE(groups[0].uid(), QStringLiteral("RINCON_A:1"));
        QCOMPARE(groups[0].coordinator(), speaker("10.9.0.1"));
        QCOMPARE(ips(groups[0].members()), (QStringList{u"10.9.0.1"_s, u"10.9.0.2"_s}));
        QCOMPARE(groups[1].coordinator(), speaker("10.9.0.3"));
        // Satellites are nested inside their main speaker in the payload, yet count as members of
        // the group, listed after it.
        QCOMPARE(ips(groups[1].members()), (QStringList{u"10.9.0.3"_s, u"10.9.0.4"_s, u"10.9.0.5"_s}));
        QVERIFY(groups[1].contains(speaker("10.9.0.5")));
        QVERIFY(!groups[1].contains(speaker("10.9.0.1")));

        // Members of an unlisted group are still zones; invisible ones are not visible.
        QCOMPARE(ips(state().allZones()),
                 (QStringList{u"10.9.0.1"_s, u"10.9.0.2"_s, u"10.9.0.3"_s, u"10.9.0.4"_s, u"10.9.0.5"_s, u"10.9.0.6"_s}));
        // Of the six zones, RINCON_B, RINCON_D and RINCON_E carry Invisible="1", which leaves
        // three.
        QCOMPARE(ips(state().visibleZones()), (QStringList{u"10.9.0.1"_s, u"10.9.0.3"_s, u"10.9.0.6"_s}));

        const Koru *left = speaker("10.9.0.1");
        QCOMPARE(left->uid(), QStringLiteral("RINCON_A"));
        QCOMPARE(left->playerNameAttribute(), QStringLiteral("Living Room"));
        QCOMPARE(left->bootSeqnum(), QStringLiteral("10"));
        // Both speakers of the pair carry the same channel map. Each picks the entry with its own
        // UUID: RINCON_A gets LF,LF here and RINCON_B gets RF,RF below.
        QCOMPARE(left->channel(), QStringLiteral("LF,LF"));
        QVERIFY(left->isCoordinator());
        QVERIFY(!left->isBridge());
        QVERIFY(!left->hasSatellites());
        QCOMPARE(speaker("10.9.0.2")->channel(), QStringLiteral("RF,RF"));
        QVERIFY(!speaker("10.9.0.2")->isCoordinator());

        // RINCON_C has nested satellites and IsZoneBridge="1". Having satellites must not make it
        // one itself, and its channel comes from the home theatre map, where its own entry is
        // LF,RF.
        const Koru *den = speaker("10.9.0.3");
        QVERIFY(den->hasSatellites());
        QVERIFY(den->isBridge());
        QVERIFY(!den->isSatellite());
        QCOMPARE(den->channel(), QStringLiteral("LF,RF"));
        const Koru *rear = speaker("10.9.0.4");
        QVERIFY(rear->isSatellite());
        QCOMPARE(rear->satelliteParent(), den);
        QCOMPARE(rear->channel(), QStringLiteral("LR"));
        QCOMPARE(speaker("10.9.0.5")->channel(), QStringLiteral("RR"));

        QVERIFY(groups[0].toString().startsWith(
            QStringLiteral("ZoneGroup(uid: 'RINCON_A:1', coordinator: <Koru object at ip 10.9.0.1>, members: {")));
    }

    // Groups and zones are replaced by each new payload, but a speaker's attribute is overwritten
    // only when the payload contains it.
    void attributesKeepTheirValueWhenAbsent()
    {
        state().processPayload(household(), QStringLiteral("10.9.0.1"));
        const QString withoutBootSeq = QStringLiteral("<ZoneGroupState><ZoneGroups><ZoneGroup Coordinator=\"RINCON_A\" ID=\"g\">")
                                       + member("RINCON_A", "10.9.0.1", "Lounge")
                                       + QStringLiteral("</ZoneGroup></ZoneGroups></ZoneGroupState>");
        // The second payload names only RINCON_A and has no BootSeq. The name changes to Lounge,
        // the sequence number stays 10, and the five other zones disappear.
        state().processPayload(withoutBootSeq, QStringLiteral("10.9.0.1"));
        QCOMPARE(speaker("10.9.0.1")->playerNameAttribute(), QStringLiteral("Lounge"));
        QCOMPARE(speaker("10.9.0.1")->bootSeqnum(), QStringLiteral("10"));
        QCOMPARE(state().groups().size(), 1);
        QCOMPARE(ips(state().allZones()), QStringList{u"10.9.0.1"_s});
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("duplicate");
        const QString p = household();
        // The positions cut the text into the three groups, g1 to g2, g2 to g3 and g3 to end,
        // which are then joined in reverse order. The start and the tail of the document stay in
        // place, so the result is still well-formed.
        const qsizetype g2 = p.indexOf(QLatin1String("<ZoneGroup Coordinator=\"RINCON_C\""));
        const qsizetype g3 = p.indexOf(QLatin1String("<ZoneGroup Coordinator=\"RINCON_X\""));
        const qsizetype end = p.indexOf(QLatin1String("</ZoneGroups>"));
        const qsizetype g1 = p.indexOf(QLatin1String("<ZoneGroup Coordinator=\"RINCON_A\""));
        const QString groupsSwapped = p.left(g1) + p.mid(g3, end - g3) + p.mid(g2, g3 - g2) + p.mid(g1, g2 - g1) + p.mid(end);
        QString membersSwapped = p;
        const QString a = member("RINCON_A", "10.9.0.1", "Living Room", "ChannelMapSet=\"RINCON_A:LF,LF;RINCON_B:RF,RF\" BootSeq=\"10\"");
        const QString b = member("RINCON_B", "10.9.0.2", "Living Room", "ChannelMapSet=\"RINCON_A:LF,LF;RINCON_B:RF,RF\" Invisible=\"1\"");
        membersSwapped.replace(a + b, b + a);
        QString renamed = p;
        renamed.replace(QLatin1String("ZoneName=\"Bath\""), QLatin1String("ZoneName=\"Bathroom\""));

        QTest::newRow("same") << p << true;
        QTest::newRow("groups in another order") << groupsSwapped << true;
        QTest::newRow("members in another order") << membersSwapped << true;
        // Only line breaks are removed; the indentation stays, now as plain spaces between
        // elements.
        QTest::newRow("other whitespace") << QString(p).remove(QLatin1Char('\n')) << true;
        QTest::newRow("a room renamed") << renamed << false;
    }
    void duplicates()
    {
        QFETCH(QString, second);
        QFETCH(bool, duplicate);
        state().processPayload(household(), QStringLiteral("10.9.0.1"));
        // The counters are compared with their values before the second payload, so the test does
        // not depend on what earlier processing added to them.
        const int updates = state().updateCount();
        const int processed = state().processedCount();
        // The second payload arrives from another speaker. A duplicate has to be recognised by its
        // content, whoever sent it.
        state().processPayload(second, QStringLiteral("10.9.0.3"));
        QCOMPARE(state().processedCount(), processed + 1);
        // A duplicate counts as processed but not as an update; the renamed room raises both
        // counters by one.
        QCOMPARE(state().updateCount(), updates + (duplicate ? 0 : 1));
        QCOMPARE(state().groups().size(), 2);
    }

    // Payloads come from devices on the network: whatever they send ends in a logged skip.
    void hostilePayloads_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("groups"); // after the household was processed first
        QTest::addColumn<int>("zones");
        const QString p = household();
        // A payload that cannot be read leaves the household as it was, with 2 groups and 6 zones.
        // The same pair is expected in the rows down to the huge one.
        QTest::newRow("not XML") << QStringLiteral("<<>>& not xml") << 2 << 6;
        QTest::newRow("empty") << QString() << 2 << 6;
        QTest::newRow("truncated") << p.left(p.size() / 2) << 2 << 6;
        // Each entity repeats the one before ten times: a has 10 characters, b 100, c 1,000 and d
        // 10,000. The whole payload has to be skipped.
        QTest::newRow("entity expansion") << QStringLiteral(
            "<!DOCTYPE z [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
            "<ZoneGroupState><ZoneGroups><ZoneGroup Coordinator=\"&d;\" ID=\"&d;\"/></ZoneGroups></ZoneGroupState>")
                                          << 2 << 6;
        QTest::newRow("external entity") << QStringLiteral(
            "<!DOCTYPE z [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><ZoneGroupState>&x;</ZoneGroupState>") << 2 << 6;
        // 200,000 elements are opened and none is closed, so the reader has to give up without
        // running out of stack.
        QTest::newRow("deep nesting") << QString(QStringLiteral("<a>").repeated(200000)) << 2 << 6;
        // This one is well-formed: 3 * 1024 * 1024 elements of four characters make about 12.6
        // million characters. If it were read, it would leave no groups, so the expected 2 and 6
        // show that it is refused for its size.
        QTest::newRow("huge") << (QStringLiteral("<ZoneGroupState><ZoneGroups>")
                                  + QStringLiteral("<x/>").repeated(3 * 1024 * 1024)
                                  + QStringLiteral("</ZoneGroups></ZoneGroupState>"))
                              << 2 << 6;
        // Only the third group has both attributes. The members of the other two are dropped with
        // them, so RINCON_A is not a zone here, unlike a member of a group whose coordinator is
        // merely not listed.
        QTest::newRow("group without Coordinator or ID")
            << QStringLiteral("<ZoneGroupState><ZoneGroups><ZoneGroup ID=\"g\">") + member("RINCON_A", "10.9.0.1", "A")
                   + QStringLiteral("</ZoneGroup><ZoneGroup Coordinator=\"RINCON_A\">") + member("RINCON_A", "10.9.0.1", "A")
                   + QStringLiteral("</ZoneGroup><ZoneGroup Coordinator=\"RINCON_C\" ID=\"c\">")
                   + member("RINCON_C", "10.9.0.3", "C") + QStringLiteral("</ZoneGroup></ZoneGroups></ZoneGroupState>")
            << 1 << 1;
        // The first five members have no location, one without an address, a host name, an octet
        // above 255 or an empty host. Each is skipped by itself, and the group survives through
        // its last member.
        QTest::newRow("members without usable Location")
            << QStringLiteral("<ZoneGroupState><ZoneGroups><ZoneGroup Coordinator=\"RINCON_C\" ID=\"c\">"
                              "<ZoneGroupMember UUID=\"RINCON_Q\" ZoneName=\"no location\"/>"
                              "<ZoneGroupMember UUID=\"RINCON_R\" Location=\"garbage\"/>"
                              "<ZoneGroupMember UUID=\"RINCON_S\" Location=\"http://speaker.local:1400/x\"/>"
                              "<ZoneGroupMember UUID=\"RINCON_T\" Location=\"http://10.9.0.300:1400/x\"/>"
                              "<ZoneGroupMember UUID=\"RINCON_U\" Location=\"//\"/>")
                   + member("RINCON_C", "10.9.0.3", "C") + QStringLiteral("</ZoneGroup></ZoneGroups></ZoneGroupState>")
            << 1 << 1;
        // Readable XML without any ZoneGroups element counts as a household with no groups, so it
        // empties the state instead of preserving it.
        QTest::newRow("no ZoneGroups element")
            << QStringLiteral("<ZoneGroup Coordinator=\"RINCON_C\" ID=\"c\">") + member("RINCON_C", "10.9.0.3", "C")
                   + QStringLiteral("</ZoneGroup>")
            << 0 << 0;
        QTest::newRow("groups at the root")
            << QStringLiteral("<ZoneGroups><ZoneGroup Coordinator=\"RINCON_C\" ID=\"c\">") + member("RINCON_C", "10.9.0.3", "C")
                   + QStringLiteral("</ZoneGroup></ZoneGroups>")
            << 1 << 1;
    }
    void hostilePayloads()
    {
        QFETCH(QString, payload);
        QFETCH(int, groups);
        QFETCH(int, zones);
        // The household goes in first so that the expected numbers tell a skipped payload, which
        // keeps it, from an accepted one, which replaces it.
        state().processPayload(household(), QStringLiteral("10.9.0.1"));
        state().processPayload(payload, QStringLiteral("10.9.0.1"));
        QCOMPARE(state().groups().size(), groups);
        QCOMPARE(state().allZones().size(), zones);
        // The same payload again is a duplicate, whether it could be read or not.
        const int updates = state().updateCount();
        state().processPayload(payload, QStringLiteral("10.9.0.1"));
        QCOMPARE(state().updateCount(), updates);
    }

    // One user action asks for name, group and zones: one request per 5 s serves them all.
    void pollAsksAtMostOncePerFiveSeconds()
    {
        SpeakerFixture f;
        QCOMPARE(await(f.kitchen.playerName()), QStringLiteral("Kitchen"));
        QCOMPARE(f.polls(), 1);

        // The device now has a new name to report. As long as Kitchen is returned, the answer came
        // from the cache.
        f.device.setZoneGroupState(kitchenAndHall(QStringLiteral("Cuisine")));
        // One millisecond short of the limit, the five different questions that follow must still
        // be answered by the first request.
        f.time.advance(4999ms);
        QCOMPARE(await(f.kitchen.playerName()), QStringLiteral("Kitchen"));
        const auto kitchenGroup = await(f.kitchen.group());
        QVERIFY(kitchenGroup);
        QCOMPARE(kitchenGroup->uid(), QStringLiteral("RINCON_K:3"));
        QCOMPARE(ips(kitchenGroup->members()), QStringList{u"127.0.9.20"_s});
        QVERIFY(await(f.kitchen.isVisible()));
        QCOMPARE(await(f.kitchen.allGroups()).size(), 2);
        // Groups come in the order of the normalised payload: by coordinator.
        QCOMPARE(ips(await(f.kitchen.visibleZones())), (QStringList{u"127.0.9.21"_s, u"127.0.9.20"_s}));
        QCOMPARE(f.polls(), 1);

        // 4999 + 1 makes exactly 5000 ms since the first answer, and at that point the cached
        // state no longer counts.
        f.time.advance(1ms);
        QCOMPARE(await(f.kitchen.playerName()), QStringLiteral("Cuisine"));
        QCOMPARE(f.polls(), 2);
        const auto request = f.device.requestsFor(QStringLiteral("GetZoneGroupState")).first();
        QCOMPARE(request.path, QByteArray("/ZoneGroupTopology/Control"));
    }

    // The poll succeeds, but the speaker that answered is not in its own topology. That is no
    // error: it has no group and is not visible.
    void speakerNotInAnyGroup()
    {
        SpeakerFixture f;
        f.device.setZoneGroupState(zoneGroupStatePayload(
            {{QStringLiteral("RINCON_H:1"), QStringLiteral("RINCON_H"),
              {{QStringLiteral("RINCON_H"), QStringLiteral("127.0.9.21"), QStringLiteral("Hall")}}}}));
        QCOMPARE(await(f.kitchen.group()), std::nullopt);
        QVERIFY(!await(f.kitchen.isVisible()));
    }

    // The failure column holds the words returned by failureKind().
    void pollFailures_data()
    {
        QTest::addColumn<ScriptedSpeaker::Reply>("reply");
        QTest::addColumn<QString>("failure");
        using Reply = ScriptedSpeaker::Reply;
        QTest::newRow("UPnP fault") << Reply::fault(501) << "upnp";
        QTest::newRow("not SOAP") << Reply::raw(200, "<html>hello</html>") << "unknown";
        // Status 500 is where a SOAP fault is expected, so a body without one is an unknown
        // answer, while the 404 below stays a plain HTTP error.
        QTest::newRow("500 without fault") << Reply::raw(500, "oops") << "unknown";
        QTest::newRow("HTTP 404") << Reply::raw(404, "not here") << "http";
        QTest::newRow("dropped") << Reply::drop() << "network";
        QTest::newRow("truncated") << Reply::truncated(ScriptedSpeaker::resultEnvelope(
                                           QStringLiteral("urn:schemas-upnp-org:service:ZoneGroupTopology:1"),
                                           QStringLiteral("GetZoneGroupState"), {}), 40)
                                   << "network";
        // A proper SOAP result that lacks the expected argument raises no error; the zones are
        // simply empty.
        QTest::newRow("no ZoneGroupState argument")
            << Reply::result({{QStringLiteral("Other"), QStringLiteral("x")}}) << "none";
    }
    void pollFailures()
    {
        QFETCH(ScriptedSpeaker::Reply, reply);
        QFETCH(QString, failure);
        SpeakerFixture f;
        f.device.script(QStringLiteral("GetZoneGroupState"), reply);
        // Started without await(), so that a failure ends up in the outcome and can be examined.
        // The 10 seconds below are real time; virtual time stands still.
        auto outcome = start(f.kitchen.visibleZones());
        QVERIFY(QTest::qWaitFor([&]() { return outcome->done; }, 10000));
        QCOMPARE(failureKind(outcome->error), failure);
        if (!outcome->error)
            QVERIFY(outcome->value->isEmpty());
        // Nothing was cached: the next question asks again.
        f.device.unscript(QStringLiteral("GetZoneGroupState"));
        // No virtual time has passed since the failed poll. A stored result would still be valid,
        // so one more request shows that neither an error nor an empty answer was kept.
        const int polls = f.polls();
        QCOMPARE(await(f.kitchen.playerName()), QStringLiteral("Kitchen"));
        QCOMPARE(f.polls(), polls + 1);
    }

    void pollOfASilentSpeakerEndsAfterTheTimeLimit()
    {
        SpeakerFixture f;
        f.device.script(QStringLiteral("GetZoneGroupState"), ScriptedSpeaker::Reply::stall());
        auto outcome = start(f.kitchen.playerName());
        // The clock may only be moved once the request has reached the device; before that the
        // time limit might not be running yet.
        QVERIFY(QTest::qWaitFor([&]() { return f.polls() == 1; }, 5000));
        f.time.advance(19999ms);
        // Gives the event loop a little real time, so that an outcome that came too early would be
        // seen by the next check.
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        // Completes 20,000 ms of virtual time, the moment at which the request has to end with a
        // timeout.
        f.time.advance(1ms);
        QVERIFY(QTest::qWaitFor([&]() { return outcome->done; }, 5000));
        QCOMPARE(failureKind(outcome->error), QStringLiteral("timeout"));
    }
};

// The sockets of the scripted speaker need an event loop but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestZoneGroupState)
#include "tst_zone_group_state.moc"
