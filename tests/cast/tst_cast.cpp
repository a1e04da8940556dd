/*
 * Tests the speaker list and its discovery against scripted speakers and a scripted SSDP responder
 * on loopback addresses. A fixture builds a registry whose scheduler and search settings are
 * replaced, then reads the notifier from it. Discovery needs real time for its sockets and virtual
 * time for koru's timers, so the fixture advances both in turn until the task ends. The timers are
 * global to koru and follow the fixture's scheduler while it lives.
 */
#include "async_test.h"
#include "cast/sonos_notifier.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "koru.h"
#include "scripted_speaker.h"
#include "scripted_ssdp.h"
#include "zone_group_state.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

QHostAddress ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text));
}

// A speaker on port 1400 of a loopback address whose zone-group state names it (and an
// invisible second member).
struct RoomSpeaker
{
    RoomSpeaker(const QString &address, const QString &room)
    {
        // The port is fixed, so speakers alive at the same time need different loopback addresses.
        // Tests check the flag before they search.
        listening = device.listen(QHostAddress(address), koru::Koru::defaultPort);
        device.setZoneGroupState(zoneGroupStatePayload(
            {{u"RINCON_C:1"_s, u"RINCON_C"_s,
              {{u"RINCON_C"_s, address, room}, {u"RINCON_D"_s, u"127.0.21.99"_s, room, true}}}}));
    }
    ScriptedSpeaker device;
    bool listening = false;
};

struct CastFixture
{
    explicit CastFixture(SpeakerSearch search)
    {
        // koru's objects do not belong to the fixture and can outlive it, so zone groups are
        // cleared before the registry is built.
        koru::Koru::forAddress(u"127.0.0.1"_s).zoneGroupState().clearZoneGroups();
        registry = std::make_unique<Registry>(std::vector<Override>{
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(scheduler)),
            speakerSearchProvider.overrideWithValue(std::move(search))});
        notifier = registry->read(sonosProvider.notifier());
    }
    // Runs the task to its end, moving virtual time along while it waits on koru's timers.
    template<typename T>
    void runInVirtualTime(QCoro::Task<T> task)
    {
        // Each round gives sockets 5 ms of real time and then moves the timers by 250 ms. The 400
        // rounds cap a stuck task at 100 virtual seconds. A failing QVERIFY marks the test as
        // failed but returns from this helper alone; the calling test goes on.
        auto outcome = start(std::move(task));
        for (int i = 0; i < 400 && !outcome->done; ++i) {
            QTest::qWait(5);
            scheduler->advance(250ms);
        }
        QVERIFY(outcome->done);
        QVERIFY(!outcome->error);
    }
    QStringList rows() const
    {
        QStringList out;
        for (const OutputTarget &t : notifier->state().speakers)
            out << t.id + u" "_s + t.name;
        return out;
    }

    // Declared before the registry, so it is ready when the constructor body uses it and is
    // released after the registry.
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::unique_ptr<Registry> registry;
    SonosNotifier *notifier = nullptr;
};

SpeakerSearch ssdpAt(const ScriptedSsdp &network)
{
    SpeakerSearch search;
    search.discover.interfaces = QList<QHostAddress>{ip("127.0.0.1")};
    search.discover.destination = network.address();
    search.discover.destinationPort = network.port();
    search.scan.interfaces = QList<QHostAddress>();
    return search;
}

} // namespace

class TestCast : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // koru's time limits run on the app's scheduler while the speaker list lives.
    void koruTimersFollowTheScheduler()
    {
        // Taken outside the inner block, so the last check can show that koru's former timers are
        // back once the fixture is gone.
        koru::Timers *before = &koru::timers();
        {
            CastFixture f{SpeakerSearch{}};
            QVERIFY(&koru::timers() != before);
            const qint64 startMs = koru::timers().nowMs();
            QCOMPARE(startMs, f.scheduler->clock().nowMs());
            auto slept = start(koru::timers().sleep(koru::Milliseconds(5000)));
            f.scheduler->advance(4999ms);
            // Checked without running the event loop: the sleep has to finish inside advance(), at
            // 4999 + 1 ms and not before.
            QVERIFY(!slept->done);
            f.scheduler->advance(1ms);
            QVERIFY(slept->done);
            QCOMPARE(koru::timers().nowMs() - startMs, 5000);

            bool fired = false;
            const koru::TimerId id = koru::timers().start(koru::Milliseconds(100), [&]() { fired = true; });
            koru::timers().cancel(id);
            f.scheduler->advance(1s);
            QVERIFY(!fired);
        }
        QCOMPARE(&koru::timers(), before);
    }

    void speakersFoundBySsdpFollowThisDevice()
    {
        RoomSpeaker kitchen(u"127.0.21.12"_s, u"Kitchen"_s);
        QVERIFY(kitchen.listening);
        ScriptedSsdp network;
        QVERIFY(network.listen(ip("127.0.21.10")));
        QVERIFY(network.addAnswer(ip("127.0.21.12"), ScriptedSsdp::sonosAnswer(u"127.0.21.12"_s)));
        CastFixture f(ssdpAt(network));
        QCOMPARE(f.rows(), QStringList{u"local This device"_s});

        // The flag must be set by the call itself, before the helper starts to drive the task.
        auto search = f.notifier->discoverSpeakers();
        QVERIFY(f.notifier->state().isDiscovering);
        f.runInVirtualTime(std::move(search));
        QVERIFY(!f.notifier->state().isDiscovering);
        QCOMPARE(f.rows(), (QStringList{u"local This device"_s, u"127.0.21.12 Kitchen"_s}));
        // Finding a speaker must not move playback away from this device; that takes a selection.
        QCOMPARE(f.notifier->state().activeTarget, OutputTarget::local());
        QVERIFY(f.notifier->state().speakers[1].speaker == &koru::Koru::forAddress(u"127.0.21.12"_s));

        f.notifier->selectTargetById(u"127.0.21.12"_s);
        QCOMPARE(f.notifier->state().activeTarget.name, u"Kitchen"_s);
        QVERIFY(f.notifier->state().activeTarget.isSpeaker());
        // An unknown id leaves the earlier choice in place.
        f.notifier->selectTargetById(u"no such"_s);
        QCOMPARE(f.notifier->state().activeTarget.id, u"127.0.21.12"_s);
    }

    // Nobody answers the search within its five seconds: the probe of the named network finds
    // the speaker; one without a room name is listed by its address.
    void withoutAnSsdpAnswerTheNetworkIsProbed()
    {
        RoomSpeaker nameless(u"127.0.21.22"_s, QString());
        QVERIFY(nameless.listening);
        // Listens but is given no answer, so the search has to run out. Its five seconds pass in
        // about 20 rounds of 250 ms.
        ScriptedSsdp network;
        QVERIFY(network.listen(ip("127.0.21.20")));
        SpeakerSearch search = ssdpAt(network);
        search.scan.networksToScan = QStringList{u"127.0.21.20/30"_s}; // .21 and .22
        CastFixture f(std::move(search));

        f.runInVirtualTime(f.notifier->discoverSpeakers());
        QCOMPARE(network.requests().size(), 3);
        QCOMPARE(f.rows(), (QStringList{u"local This device"_s, u"127.0.21.22 127.0.21.22"_s}));
    }

    void speakerSearchFromTheCommandLine()
    {
        // Checks the settings alone; no fixture is built and no search is started.
        const SpeakerSearch search = speakerSearchFor({u"127.0.0.0/30"_s});
        QCOMPARE(search.scan.networksToScan, QStringList{u"127.0.0.0/30"_s});
        QCOMPARE(search.scanThreads, 64);
        QCOMPARE(search.scanTimeoutSeconds, 1.0);
    }
};

QTEST_GUILESS_MAIN(TestCast)
#include "tst_cast.moc"
