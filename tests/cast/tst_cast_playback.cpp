/*
 * Plays radio stations and podcast episodes through the playback controller onto a scripted
 * speaker, and checks what the speaker was asked and what state the listener sees. Each test
 * builds its own fixture, selects the speaker, starts something, then changes the speaker's
 * scripted answers or the playlist. Time is virtual: polls, watches and the sleep timer run when
 * the test advances the scheduler, while the network answers come back in real time. A step
 * therefore has to advance the clock and then let the event loop run before its result can be
 * checked.
 */
#include "cast/sonos_notifier.h"
#include "koru.h"
#include "playback_fixture.h"
#include "scripted_speaker.h"
#include "zone_group_state.h"

#include <QJsonDocument>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace std::chrono;
using Reply = ScriptedHttpPeer::Reply;

namespace {

const QString kSpeakerIp = QStringLiteral("127.0.24.1");
const QString kPlaylistPath = QStringLiteral("/hls/k/live.m3u8");
// The room name has to match the one given to the speaker in the fixture, since the notice is
// compared as a whole.
const QString kUnreachable = QStringLiteral("Could not reach Den - it may still be playing.");

PodcastEpisode episode()
{
    PodcastEpisode e;
    e.episode_id = QStringLiteral("e1");
    e.show_id = QStringLiteral("show-1");
    e.title = QStringLiteral("Deep Dive");
    e.audio_url = QStringLiteral("http://127.0.0.1:9/audio/e1.mp3");
    // Two hours, the same length as the "2:00:00" the speaker reports in the tests about progress
    // and about stopping mid-way.
    e.duration_seconds = 7200;
    return e;
}

// The playback controller with the scripted speaker "Den" as a choice of output, and a service
// that packages stations as HLS (a playlist of `segments` six-second segments).
struct CastFixture : PlaybackFixture
{
    // Members go before the base class does, so the controller held by the base would outlive this
    // speaker if the destructor did not reset it first.
    ScriptedSpeaker speaker;
    // The handlers below read these three fields at each request, so a test can change them
    // between two polls without scripting the answer again.
    int segments = 50;
    QString position = QStringLiteral("0:00:00");
    QString duration = QStringLiteral("0:00:00");

    CastFixture()
    {
        koru::Koru::forAddress(QStringLiteral("127.0.0.1")).zoneGroupState().clearZoneGroups();
        // A failed QVERIFY would merely return from the constructor and let the test run on
        // without a speaker; qFatal ends the program.
        if (!speaker.listen(QHostAddress(kSpeakerIp)))
            qFatal("the scripted speaker cannot listen");
        speaker.setZoneGroupState(zoneGroupStatePayload(
            {{QStringLiteral("RINCON_P:1"), QStringLiteral("RINCON_P"), {{QStringLiteral("RINCON_P"), kSpeakerIp, QStringLiteral("Den")}}}}));
        // The answer is computed per request and names the address the speaker was last given, so
        // it stays right after a seek or a restart has set a new one.
        speaker.script(QStringLiteral("GetPositionInfo"), [this](const ScriptedSpeaker::Request &) {
            return ScriptedSpeaker::Reply::result({{QStringLiteral("TrackDuration"), duration},
                                                   {QStringLiteral("TrackURI"), speaker.currentUri()},
                                                   {QStringLiteral("RelTime"), position}});
        });
        // The key returned here comes back in the addresses the speaker is sent, which atUri()
        // builds, and the playlist address leads to the route below.
        service.route("POST", QStringLiteral("/api/radio/hls/start"), [this](const auto &) {
            const QJsonObject body{{QStringLiteral("stationKey"), QStringLiteral("key-1")},
                                   {QStringLiteral("playlistUrl"), service.url(kPlaylistPath).toString()}};
            return Reply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
        });
        service.route("GET", kPlaylistPath, [this](const auto &) {
            // The playlist carries no end marker, so under HLS rules it is a live one that may
            // still grow. With the default of 50 segments it covers 50 × 6 = 300 s.
            QByteArray text = "#EXTM3U\n";
            for (int i = 0; i < segments; ++i)
                text += "#EXTINF:6.0,\nseg" + QByteArray::number(i) + ".ts\n";
            return Reply::text(200, text, "application/vnd.apple.mpegurl");
        });
        service.fallback([](const auto &) { return Reply::json(204, QByteArray()); });
        // This is the listener's volume that the tests expect on the speaker as 80.
        await(notifier->setVolume(0.8));
    }
    // Requests still under way finish against the speaker before it goes.
    ~CastFixture()
    {
        // The order matters: the subscription and the controller go first, so that nothing new is
        // asked, and then the open connections get up to two seconds to finish while the speaker
        // still exists.
        subscription.close();
        registry.reset();
        notifier = nullptr;
        [[maybe_unused]] const bool closed = QTest::qWaitFor([this]() { return speaker.openConnections() == 0; }, 2000);
        QTest::qWait(200);
    }
    // Moves virtual time a second at a time until the condition holds (at most `limit`).
    bool runUntil(const std::function<bool()> &done, Duration limit)
    {
        // The condition is checked before each step, so one that already holds moves no time. Each
        // step may also wait up to a real second for answers, so a limit of 10 s can take about
        // ten real seconds when the condition fails.
        for (Duration spent{0}; spent < limit && !done(); spent += 1s) {
            scheduler->advance(1s);
            [[maybe_unused]] const bool now = QTest::qWaitFor(done, 1000);
        }
        return done();
    }
    SonosNotifier *sonos() const { return registry->read(sonosProvider.notifier()); }
    void selectSpeaker() { sonos()->selectTarget(OutputTarget::forSpeaker(koru::Koru::forAddress(kSpeakerIp), QStringLiteral("Den"))); }
    // Moves virtual time a second at a time, letting the speaker's and the service's answers
    // come back in between (their time limits run on the same clock).
    void runFor(Duration total)
    {
        for (Duration done{0}; done < total; done += 1s) {
            // The last step is cut to what is left, so 2.5 s becomes steps of 1 s, 1 s and 0.5 s
            // and the clock never passes the total.
            scheduler->advance(std::min<Duration>(1s, total - done));
            // Requests set off by the step need a turn of the event loop to open their
            // connections; without it the wait below could see none open and return at once.
            QTest::qWait(1);
            [[maybe_unused]] const bool idle =
                QTest::qWaitFor([this]() { return speaker.openConnections() == 0; }, 2000);
        }
    }
    // Lists every address sent since the fixture was built, in order of arrival, so last() is the
    // most recent start or seek.
    QStringList uris() const
    {
        QStringList out;
        for (const auto &r : speaker.requestsFor(QStringLiteral("SetAVTransportURI")))
            out << r.argument(QStringLiteral("CurrentURI"));
        return out;
    }
    int count(const QString &action) const { return int(speaker.requestsFor(action).size()); }
    QString atUri(int back) const
    {
        return QStringLiteral("hls-radio://%1/api/radio/hls/key-1/at?back=%2")
            .arg(service.baseUrl().mid(service.baseUrl().indexOf(QLatin1String("://")) + 3))
            .arg(back);
    }
    // Needs the speaker to be selected already. On a failed comparison the macro returns from this
    // helper alone, and the calling test carries on.
    void castEpisode()
    {
        notifier->playEpisode(episode(), Podcast());
        QTRY_COMPARE(state().status, PlayStatus::Playing);
    }
};

RadioStation secureStation()
{
    return station(QStringLiteral("s1"), QStringLiteral("Secure"), QStringLiteral("https://127.0.0.1:9/s1.mp3"));
}

} // namespace

class TestCastPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Not signed in, a station goes to the speaker as a radio stream at the listener's volume;
    // the engine stays idle. Pausing it without rewind is a stop.
    void aStationWithoutHlsIsCastAsRadio()
    {
        CastFixture f;
        f.selectSpeaker();
        await(f.notifier->play(secureStation()));
        QCOMPARE(f.state().status, PlayStatus::Playing);
        // The https scheme is replaced by the speaker's radio scheme; host, port and path stay as
        // they are.
        QCOMPARE(f.uris(), QStringList{QStringLiteral("x-rincon-mp3radio://127.0.0.1:9/s1.mp3")});
        QCOMPARE(f.speaker.volume(), 80);
        QVERIFY(f.engine->sources().isEmpty());
        QVERIFY(!f.state().sonosDvrActive);

        await(f.notifier->pause());
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.count(QStringLiteral("Stop")), 1);
    }

    // The refusal shows in the state, as a notice and a stopped status, and the speaker is not
    // sent an address at all.
    void aPlainStationCannotGoToASpeaker()
    {
        CastFixture f;
        f.selectSpeaker();
        await(f.notifier->play(station(QStringLiteral("p"), QStringLiteral("Plain"))));
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.state().errorNotice,
                 QStringLiteral("Can't cast \"Plain\" to the speaker right now \u2014 try again, or play it on this device."));
        QVERIFY(f.uris().isEmpty());
    }

    // The speaker starts once the playlist holds four segments, 18 s behind live; the window
    // follows the playlist; a pause drifts back and resumes there; a pause longer than the
    // window starts at live again.
    void liveRewindOnTheSpeaker()
    {
        CastFixture f;
        f.signIn(QStringLiteral("at-1"), hours(1));
        f.segments = 2;
        f.selectSpeaker();
        // Not awaited: the start stays pending while the playlist is too short, and the virtual
        // clock has to be moved from here for it to be polled again.
        f.notifier->play(station(QStringLiteral("h"), QStringLiteral("Hls")));
        QTRY_VERIFY(!f.service.requestsTo(kPlaylistPath).isEmpty());
        f.runFor(4s);
        QVERIFY(f.uris().isEmpty());
        QCOMPARE(f.state().status, PlayStatus::Loading);
        // Four segments hold 4 × 6 = 24 s, enough for a start 18 s behind live; the two before
        // held 12 s.
        f.segments = 4;
        QVERIFY(f.runUntil([&]() { return f.state().status == PlayStatus::Playing; }, 4s));
        QCOMPARE(f.uris(), QStringList{f.atUri(0)});
        QVERIFY(f.state().sonosDvrActive);
        // The address says back=0, yet the state shows 18, because the distance at which the
        // speaker starts is counted in what the listener sees.
        QCOMPARE(f.state().sonosDvrBackSec, 18);
        QCOMPARE(f.state().sonosDvrWindowSec, 18);
        QVERIFY(f.state().rewindShown() && f.state().rewindAvailable());

        f.segments = 50;
        QVERIFY(f.runUntil([&]() { return f.state().sonosDvrWindowSec == 300; }, 10s));

        await(f.notifier->pause());
        QCOMPARE(f.state().status, PlayStatus::Paused);
        f.runFor(60s);
        // The drift adds the paused time: 18 + 60 = 78 s. On resume the 18 s are taken off again,
        // so the address carries 60 while the state stays at 78.
        QCOMPARE(f.state().sonosDvrBackSec, 78);
        await(f.notifier->resume());
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QCOMPARE(f.uris().last(), f.atUri(60));
        QCOMPARE(f.state().sonosDvrBackSec, 78);

        // A seek is held within 18 s and the window: 5 is raised to 18. The address carries that
        // position itself here, without the 18 s taken off as on resume.
        await(f.notifier->sonosDvrSeek(5));
        QCOMPARE(f.uris().last(), f.atUri(18));
        QCOMPARE(f.state().sonosDvrBackSec, 18);
        // A negative nudge goes further back; 18 + 1000 s would leave the window, so it ends at
        // its far edge, 300.
        await(f.notifier->dvrNudge(-1000));
        QCOMPARE(f.uris().last(), f.atUri(300));

        await(f.notifier->pause());
        // Already 300 s back, another 290 s of pause would make 590 s, well past the 300 s window,
        // so resuming asks the service for a new start.
        f.runFor(290s);
        // Counted beforehand because the first play already made such a request.
        const int starts = int(f.service.requestsTo(QStringLiteral("/api/radio/hls/start")).size());
        f.notifier->resume();
        QTRY_COMPARE(int(f.service.requestsTo(QStringLiteral("/api/radio/hls/start")).size()), starts + 1);
        // The restart plays on the speaker again; it must not be left waiting when the test ends.
        QVERIFY(f.runUntil([&]() { return f.state().status == PlayStatus::Playing; }, 10s));
    }

    // "step" picks the branch in the test: 0 pauses, 1 stops, 3 waits for the transport watch on a
    // station, and any other value lets the progress polls run. A refused pause keeps showing
    // Playing, while a refused stop still shows Stopped.
    void failuresTellTheListener_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("step");
        QTest::addColumn<PlayStatus>("status");
        QTest::newRow("pause refused") << QStringLiteral("Pause") << 0 << PlayStatus::Playing;
        QTest::newRow("stop refused") << QStringLiteral("Stop") << 1 << PlayStatus::Stopped;
        QTest::newRow("three progress polls fail") << QStringLiteral("GetPositionInfo") << 2 << PlayStatus::Playing;
        QTest::newRow("a station's speaker goes away") << QStringLiteral("GetTransportInfo") << 3 << PlayStatus::Playing;
    }
    void failuresTellTheListener()
    {
        QFETCH(QString, action);
        QFETCH(int, step);
        QFETCH(PlayStatus, status);
        CastFixture f;
        f.selectSpeaker();
        if (step == 3)
            await(f.notifier->play(secureStation()));
        else
            f.castEpisode();
        // Scripted after playback has begun, so that the start succeeds and the fault meets the
        // later request.
        f.speaker.script(action, ScriptedSpeaker::Reply::fault(701, QStringLiteral("Transition not available")));
        if (step == 3) {
            // Live radio has no progress poll: the transport watch (every 8 s) notices.
            f.runFor(16s);
            // Two failed checks, at 8 s and 16 s, are tolerated without a word; the third, at 24
            // s, brings the notice.
            QVERIFY(!f.state().errorNotice);
            f.runFor(8s);
        } else if (step == 0) {
            await(f.notifier->pause(), 5000);
        } else if (step == 1) {
            await(f.notifier->stop());
        } else {
            // The progress poll runs every second and follows the same rule: silent after two
            // failures, a notice after the third.
            f.runFor(2s);
            QVERIFY(!f.state().errorNotice);
            f.runFor(1s);
        }
        QTRY_COMPARE(f.state().errorNotice, kUnreachable);
        QCOMPARE(f.state().status, status);
    }

    // A speaker that is not there at a start: the station plays on this device and the
    // listener is told; the output is this device again.
    void anUnreachableSpeakerFallsBackToThisDevice()
    {
        CastFixture f;
        f.selectSpeaker();
        // Closed after it was selected, so the choice itself goes through and it is the start that
        // finds nobody there.
        f.speaker.close();
        await(f.notifier->play(secureStation()));
        QCOMPARE(f.sonos()->state().activeTarget, OutputTarget::local());
        QCOMPARE(f.engine->sources(), QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:9/s1.mp3"))});
        QCOMPARE(f.state().errorNotice,
                 QStringLiteral("Couldn't reach Den from this network \u2014 playing on this device instead."));
    }

    // Progress and seeking on the speaker; an episode that ends there is paused at its end, one
    // stopped at the speaker mid-way shows stopped.
    void anEpisodeOnTheSpeaker()
    {
        CastFixture f;
        f.selectSpeaker();
        f.duration = QStringLiteral("2:00:00");
        f.castEpisode();
        QCOMPARE(f.uris(), QStringList{episode().audio_url});
        f.position = QStringLiteral("0:10:00");
        f.runFor(1s);
        QTRY_COMPARE(f.state().position, std::optional<Duration>(minutes(10)));
        QCOMPARE(f.state().duration, std::optional<Duration>(hours(2)));

        // 1 h 2 min 5 s is sent as "1:02:05": the hours without a leading zero, minutes and
        // seconds with two digits.
        await(f.notifier->seek(hours(1) + minutes(2) + seconds(5)));
        QCOMPARE(f.speaker.requestsFor(QStringLiteral("Seek")).last().argument(QStringLiteral("Target")),
                 QStringLiteral("1:02:05"));

        // One second short of the two hours when the speaker reports STOPPED, which counts as
        // played to the end. The state then shows the full duration, not the last position polled.
        f.position = QStringLiteral("1:59:59");
        f.speaker.script(QStringLiteral("GetTransportInfo"),
                         ScriptedSpeaker::Reply::result({{QStringLiteral("CurrentTransportState"), QStringLiteral("STOPPED")}}));
        f.runFor(1s);
        QTRY_COMPARE(f.state().status, PlayStatus::Paused);
        QCOMPARE(f.state().position, std::optional<Duration>(hours(2)));
    }

    void stoppedAtTheSpeakerShowsStopped_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("station") << true;
        QTest::newRow("episode mid-way") << false;
    }
    void stoppedAtTheSpeakerShowsStopped()
    {
        QFETCH(bool, live);
        CastFixture f;
        f.selectSpeaker();
        f.duration = QStringLiteral("2:00:00");
        if (live) {
            await(f.notifier->play(secureStation()));
        } else {
            f.castEpisode();
            f.position = QStringLiteral("0:10:00");
            f.runFor(1s);
            QTRY_COMPARE(f.state().position, std::optional<Duration>(minutes(10)));
            // The speaker now reports zero again, but the controller has already seen ten minutes
            // of two hours, so the stop must count as mid-way and not as the end.
            f.position = QStringLiteral("0:00:00");
        }
        f.speaker.script(QStringLiteral("GetTransportInfo"),
                         ScriptedSpeaker::Reply::result({{QStringLiteral("CurrentTransportState"), QStringLiteral("STOPPED")}}));
        // Long enough for two rounds of the transport watch, which a station depends on because it
        // has no progress poll.
        f.runFor(16s);
        QTRY_COMPARE(f.state().status, PlayStatus::Stopped);
    }

    // Selecting a speaker moves what plays there; selecting this device brings it back; a
    // paused item is stopped by the change.
    void changingTheOutputMovesPlayback()
    {
        CastFixture f;
        f.startPlaying(secureStation());
        // Forgets the calls made while starting, so that the "stop" found below belongs to the
        // change of output.
        f.engine->clearCalls();
        f.selectSpeaker();
        QTRY_COMPARE(f.state().status, PlayStatus::Playing);
        QTRY_COMPARE(f.uris().size(), 1);
        QVERIFY(f.engine->calls().contains(QStringLiteral("stop")));

        f.sonos()->selectTarget(OutputTarget::local());
        QTRY_COMPARE(f.count(QStringLiteral("Stop")), 1);
        QTRY_VERIFY(f.engine->calls().contains(QStringLiteral("setSource https://127.0.0.1:9/s1.mp3")));

        // The engine reports nothing by itself here: the test plays its part, first loading, then
        // ready and playing, so that there is something to pause.
        f.engine->emitPlayerState(false, ProcessingState::Loading);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        await(f.notifier->pause());
        f.engine->emitPlayerState(false, ProcessingState::Ready);
        QCOMPARE(f.state().status, PlayStatus::Paused);
        f.selectSpeaker();
        // Compared without waiting, so the paused item has to be stopped within the selection call
        // itself.
        QCOMPARE(f.state().status, PlayStatus::Stopped);
    }

    // The controller may go while its watch still waits for the speaker's answer.
    void theControllerGoesWhileTheSpeakerIsAsked()
    {
        CastFixture f;
        f.selectSpeaker();
        await(f.notifier->play(secureStation()));
        // The delayed answer keeps the watch's request open while the fixture is torn down.
        f.speaker.script(QStringLiteral("GetZoneGroupState"),
                         ScriptedSpeaker::Reply::result({{QStringLiteral("ZoneGroupState"),
                                                          QString::fromUtf8(zoneGroupStatePayload(
                                                              {{QStringLiteral("RINCON_P:1"), QStringLiteral("RINCON_P"),
                                                                {{QStringLiteral("RINCON_P"), kSpeakerIp, QStringLiteral("Den")}}}}))}})
                             .delayed(300));
        const int asked = int(f.speaker.requestsFor(QStringLiteral("GetZoneGroupState")).size());
        f.scheduler->advance(AudioNotifier::sonosTransportWatchInterval);
        // Waits until the question has arrived, not for its answer; the test then ends and the
        // destructor drops the controller in between. There is nothing further to compare: getting
        // through the teardown is the test.
        QTRY_COMPARE(int(f.speaker.requestsFor(QStringLiteral("GetZoneGroupState")).size()), asked + 1);
    }

    // On a speaker the timer stops at its end time without a fade; a new item disarms it.
    void theSleepTimerOnASpeaker()
    {
        CastFixture f;
        f.selectSpeaker();
        await(f.notifier->play(secureStation()));
        f.notifier->setSleepTimer(minutes(15));
        f.runFor(minutes(15) - 1s);
        // Stops one millisecond before the end time: still playing at volume 80 there means that
        // no fade has begun.
        f.scheduler->advance(1s - 1ms);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QCOMPARE(f.speaker.volume(), 80);
        f.scheduler->advance(1ms);
        QTRY_COMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.count(QStringLiteral("Stop")), 1);

        await(f.notifier->play(secureStation()));
        f.notifier->setSleepTimer(minutes(15));
        f.castEpisode();
        QVERIFY(!f.state().sleepTimerEndsAt);
        // Twenty minutes pass the fifteen of the disarmed timer, and the count of Stop requests
        // stays at the one from the first half.
        f.runFor(minutes(20));
        QCOMPARE(f.count(QStringLiteral("Stop")), 1);
    }
};

// Runs the tests with an event loop but no GUI, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCastPlayback)
#include "tst_cast_playback.moc"
