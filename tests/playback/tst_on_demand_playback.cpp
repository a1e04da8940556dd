// Episodes and recordings on the playback controller: where they start, how the listener moves
// through their lists, the position saves, the now-playing record and the takeover heartbeat,
// all on the scripted engine in virtual time against a scripted service.
#include "playback_fixture.h"
#include "playback/media_session_bridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// The id this device reports under. A now-playing record that carries it must count as our own,
// whatever else it says.
const QString kThisDevice = QStringLiteral("11111111-2222-4333-8444-555555555555");

// Builds an episode of an hour unless told otherwise. Passing std::nullopt leaves the length
// unknown, and startEpisode() then reports a duration of zero to the player.
PodcastEpisode episode(const QString &id, std::optional<qint64> duration = 3600)
{
    PodcastEpisode e;
    e.episode_id = id;
    e.show_id = QStringLiteral("show-1");
    e.title = QStringLiteral("Episode %1").arg(id);
    e.audio_url = QStringLiteral("http://127.0.0.1:9/audio/%1.mp3").arg(id);
    e.duration_seconds = duration;
    return e;
}

Podcast show()
{
    Podcast p;
    p.show_id = QStringLiteral("show-1");
    p.title = QStringLiteral("The Show");
    p.feed_url = QStringLiteral("http://127.0.0.1:9/feed.xml");
    return p;
}

// Sets no audio address: the playable one has to come from the service's signed-url reply.
Recording recording(const QString &id)
{
    Recording r;
    r.id = id;
    r.stationName = QStringLiteral("Station");
    r.trackTitle = QStringLiteral("Track %1").arg(id);
    r.startedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    return r;
}

QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Adds a scripted service to the playback fixture. The handler captures this and reads
// positionReply and nowPlaying anew for each request, so a test may change them at any time, even
// after playback has begun. Reads of a position, of the now-playing record and of a signed address
// get a JSON body; whatever else is asked, including the PUT requests, gets an empty 204.
struct OnDemandFixture : PlaybackFixture
{
    QByteArray positionReply = R"({"position_seconds":0,"completed":false})";
    QJsonObject nowPlaying;

    OnDemandFixture()
    {
        // Stored before a test starts anything, so that reports carry an id the test knows.
        preferences->setValue(DeviceIdentityService::kDeviceIdKey, kThisDevice);
        service.fallback([this](const ScriptedHttpPeer::Request &request) {
            if (request.path.endsWith(QLatin1String("/position")) && request.method == "GET")
                return ScriptedHttpPeer::Reply::json(200, positionReply);
            // Until a test fills nowPlaying this answers with an empty object, a record that names
            // no device.
            if (request.path == QLatin1String("/api/podcasts/now-playing") && request.method == "GET")
                return ScriptedHttpPeer::Reply::json(200, QJsonDocument(nowPlaying).toJson());
            if (request.path.endsWith(QLatin1String("/signed-url")))
                return ScriptedHttpPeer::Reply::json(
                    200, R"({"url":"http://127.0.0.1:9/signed/r.mp3?expires=9&sig=abc","contentType":"audio/mpeg","stream":false})");
            return ScriptedHttpPeer::Reply::json(204, QByteArray());
        });
    }

    // Call this before starting an item if the test expects traffic: signed out, the player asks
    // the service nothing. The token's text is also what the recording test looks for in the
    // engine's address.
    void signedIn() { signIn(QStringLiteral("at-1"), std::chrono::hours(1)); }

    // Collects the bodies of matching requests in the order the service lists them, so constLast()
    // is the newest. Matching on the end of the path lets "/position" cover any episode. A body
    // that is not a JSON object still counts, as an empty object.
    QList<QJsonObject> bodiesOf(const QByteArray &method, const QString &pathEnd) const
    {
        QList<QJsonObject> bodies;
        for (const auto &request : service.requests())
            if (request.method == method && request.path.endsWith(pathEnd))
                bodies << QJsonDocument::fromJson(request.body).object();
        return bodies;
    }

    // Starts the episode and waits until the engine was told to play.
    void startEpisode(const PodcastEpisode &e, std::optional<QList<PodcastEpisode>> context = std::nullopt)
    {
        // Without this, a "play" left from an earlier item would end the wait below at once.
        engine->clearCalls();
        notifier->playEpisode(e, show(), context);
        // The saved position is fetched over a real connection, so the event loop has to run for
        // real time here while the scheduler's virtual time stands still.
        QVERIFY(QTest::qWaitFor([&]() { return engine->calls().contains(QStringLiteral("play")); }, 5000));
        // The scripted engine reports nothing on its own; the length and the Ready state sent here
        // are what bring the player to Playing.
        engine->emitDuration(std::chrono::seconds(e.duration_seconds.value_or(0)));
        engine->emitPlayerState(true, ProcessingState::Ready);
    }

    // Another device's record, written ageSec before the service's own time.
    void otherDevicePlaying(const QString &name, int ageSec, bool playing = true, const QString &id = QStringLiteral("other"))
    {
        // Both stamps derive from one fixed service time, so the record's age does not depend on
        // the clock of the machine running the test. An ageSec of 24 gives 11:59:36 against a
        // server_time of 12:00:00, and -10 gives 12:00:10, which lies ahead of it.
        const QDateTime serverNow = QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC);
        nowPlaying = {{QStringLiteral("item"), QJsonObject{{QStringLiteral("type"), QStringLiteral("radio")}}},
                      {QStringLiteral("device_id"), id},
                      {QStringLiteral("device_name"), name},
                      {QStringLiteral("is_playing"), playing},
                      {QStringLiteral("updated_at"), isoUtc(serverNow.addSecs(-ageSec))},
                      {QStringLiteral("server_time"), isoUtc(serverNow)}};
    }

    // Waits for at least count matching requests since the last clearRequests(), not for new ones:
    // to see a second report, ask for 2. Where more would be wrong, the tests compare the exact
    // number as well.
    bool waitForRequest(const QByteArray &method, const QString &pathEnd, int count = 1)
    {
        return QTest::qWaitFor([&]() { return bodiesOf(method, pathEnd).size() >= count; }, 5000);
    }
};

} // namespace

class TestOnDemandPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void episodeStartsAtItsSavedPosition_data()
    {
        // An empty seek column means that no seek call may appear at all. Fractions are cut off:
        // 120.7 s becomes 120 s, logged as 120000 ms, and 0.8 s becomes 0, which needs no seek.
        // The text "120" is not converted to a number, and a reply that cannot be used must not
        // keep the episode from starting.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("seek");
        QTest::newRow("two minutes in") << true << QByteArray(R"({"position_seconds":120.7,"completed":false})") << "seek 120000";
        QTest::newRow("under a second is the start") << true << QByteArray(R"({"position_seconds":0.8})") << "";
        QTest::newRow("completed starts over") << true << QByteArray(R"({"position_seconds":2400,"completed":true})") << "";
        QTest::newRow("not a number") << true << QByteArray(R"({"position_seconds":"120"})") << "";
        QTest::newRow("not json") << true << QByteArray("oops") << "";
        QTest::newRow("signed out asks nothing") << false << QByteArray(R"({"position_seconds":120})") << "";
    }
    void episodeStartsAtItsSavedPosition()
    {
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, reply);
        QFETCH(QString, seek);
        OnDemandFixture f;
        if (signedIn)
            f.signedIn();
        f.positionReply = reply;
        f.preferences->setValue(QStringLiteral("playbackSpeed"), 1.5);
        f.startEpisode(episode(QStringLiteral("e1")));
        const QStringList calls = f.engine->calls();
        // filter() keeps only the entries containing "seek", so the other engine calls made during
        // a start do not matter.
        QCOMPARE(calls.filter(QStringLiteral("seek")), seek.isEmpty() ? QStringList() : QStringList{seek});
        // The seek comes before the engine plays, so nothing is heard from the start first.
        if (!seek.isEmpty())
            QVERIFY(calls.indexOf(seek) < calls.indexOf(QStringLiteral("play")));
        QCOMPARE(f.state().episode->episode_id, QStringLiteral("e1"));
        QCOMPARE(f.state().podcast->title, QStringLiteral("The Show"));
        QCOMPARE(f.state().status, PlayStatus::Playing);
        if (!signedIn) {
            // Forty virtual seconds cover several 8 s heartbeats and two 15 s position saves. The
            // real 50 ms after them give a request time to arrive, without which an empty list
            // would prove nothing.
            f.scheduler->advance(std::chrono::seconds(40));
            QTest::qWait(50);
            QVERIFY(f.service.requests().isEmpty());
        }
    }

    void skipsWrapRoundTheirLists()
    {
        OnDemandFixture f;
        const QList<RadioStation> stations{station(QStringLiteral("1"), QStringLiteral("One")),
                                           station(QStringLiteral("2"), QStringLiteral("Two"))};
        // Starts on the last of two stations, so the next one is found only by wrapping to the
        // first.
        f.startPlaying(stations[1], stations);
        f.notifier->skipToNext();
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("1"));

        // Episodes are listed newest first: "next" is one place towards the start, and from the
        // first it wraps to the last.
        const QList<PodcastEpisode> episodes{episode(QStringLiteral("a")), episode(QStringLiteral("b")),
                                             episode(QStringLiteral("c"))};
        // Starts at index 0, the newest. Next steps towards the start and wraps to "c" at index 2;
        // previous steps the other way and wraps back to "a".
        f.startEpisode(episodes[0], episodes);
        QVERIFY(f.notifier->canSkip());
        f.notifier->skipToNext();
        // An episode starts asynchronously, so the state is polled here, whereas the station skip
        // above is compared at once.
        QTRY_COMPARE(f.state().episode->episode_id, QStringLiteral("c"));
        f.notifier->skipToPrevious();
        QTRY_COMPARE(f.state().episode->episode_id, QStringLiteral("a"));
        // Starting an item clears the other lists.
        QCOMPARE(f.notifier->contexts().stations().size(), 0);
    }

    void aRecordingAloneCannotSkip()
    {
        OnDemandFixture f;
        f.signedIn();
        // A list of one has no other place to wrap to. Skipping must then leave the engine
        // untouched rather than restart the same recording.
        f.notifier->playRecordingFromList(recording(QStringLiteral("r1")), QList<Recording>{recording(QStringLiteral("r1"))});
        QTRY_VERIFY(f.engine->calls().contains(QStringLiteral("play")));
        QVERIFY(!f.notifier->canSkip());
        f.engine->clearCalls();
        f.notifier->skipToNext();
        QTest::qWait(20);
        QVERIFY(f.engine->calls().isEmpty());
    }

    void recordingsPlayFromASignedAddress()
    {
        OnDemandFixture f;
        f.signedIn();
        f.notifier->playRecordingFromList(recording(QStringLiteral("r1")), std::nullopt);
        // The engine gets its source only after the signed-url reply has arrived, hence the
        // polling.
        QTRY_COMPARE(f.engine->sources().size(), 1);
        const QUrl source = f.engine->sources().constFirst();
        // path() leaves out the query, which holds the expiry and the signature.
        QCOMPARE(source.path(), QStringLiteral("/signed/r.mp3"));
        // The access token never reaches the engine (nor its logs).
        QVERIFY(!source.toString().contains(QLatin1String("at-1")));
        // The player state keeps the complete address, query included, exactly as the engine
        // received it.
        QCOMPARE(f.state().recordingUrl, source.toString());
        QCOMPARE(f.state().recording->id, QStringLiteral("r1"));
    }

    void episodePositionIsSavedWhileItPlaysAndWhenItEnds()
    {
        OnDemandFixture f;
        f.signedIn();
        f.startEpisode(episode(QStringLiteral("e1"), 600));
        // Saves hold whole seconds, cut and not rounded: 31.9 s is stored as 31. The position has
        // to be reported before time moves, because the save that falls due within the next 15 s
        // sends the latest one.
        f.engine->emitPosition(std::chrono::milliseconds(31'900));
        f.scheduler->advance(std::chrono::seconds(15));
        QVERIFY(f.waitForRequest("PUT", QStringLiteral("/episodes/e1/position")));
        QJsonObject save = f.bodiesOf("PUT", QStringLiteral("/position")).constLast();
        QCOMPARE(save.value(QLatin1String("position_seconds")).toInt(), 31);
        QCOMPARE(save.value(QLatin1String("duration_seconds")).toInt(), 600);
        QCOMPARE(save.value(QLatin1String("completed")).toBool(), false);
        QVERIFY(QDateTime::fromString(save.value(QLatin1String("client_updated_at")).toString(), Qt::ISODateWithMs).isValid());

        // Reaching the end causes a save at once, without the scheduler moving, and that save is
        // marked completed. The player ends up Paused here, not Stopped.
        f.engine->emitPosition(std::chrono::seconds(600));
        f.engine->emitPlayerState(false, ProcessingState::Completed);
        // The count includes the periodic save above, so 2 means that one more has arrived.
        QVERIFY(f.waitForRequest("PUT", QStringLiteral("/position"), 2));
        QCOMPARE(f.bodiesOf("PUT", QStringLiteral("/position")).constLast().value(QLatin1String("completed")).toBool(), true);
        QCOMPARE(f.state().status, PlayStatus::Paused);
        // The periodic save ended with the episode.
        f.scheduler->advance(std::chrono::seconds(60));
        QTest::qWait(50);
        QCOMPARE(f.bodiesOf("PUT", QStringLiteral("/position")).size(), 2);
    }

    void stopSilencesBeforeTellingASlowService()
    {
        OnDemandFixture f;
        f.signedIn();
        f.startEpisode(episode(QStringLiteral("e1")));
        f.engine->emitPosition(std::chrono::seconds(200));
        // From here on neither write gets an answer. If stop() waited for one of them, the engine
        // call and the Stopped state checked right after it would not be there yet.
        f.service.route("PUT", QStringLiteral("/api/podcasts/episodes/e1/position"), ScriptedHttpPeer::Reply::stall());
        f.service.route("PUT", QStringLiteral("/api/podcasts/now-playing"), ScriptedHttpPeer::Reply::stall());
        f.engine->clearCalls();
        f.notifier->stop();
        // Silent and stopped at once, whatever the service does.
        QCOMPARE(f.engine->calls(), QStringList{QStringLiteral("stop")});
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QVERIFY(!f.state().episode);
        // The position at the moment of the stop still reaches the service.
        QVERIFY(f.waitForRequest("PUT", QStringLiteral("/position")));
        // The state has already dropped the episode by now, so the 200 s must have been captured
        // before it was cleared.
        QCOMPARE(f.bodiesOf("PUT", QStringLiteral("/position")).constLast().value(QLatin1String("position_seconds")).toInt(), 200);
        QVERIFY(f.waitForRequest("PUT", QStringLiteral("/now-playing")));
        // The stop is also reported as a now-playing record with is_playing false, so that the
        // service does not go on showing this device as playing.
        QCOMPARE(f.bodiesOf("PUT", QStringLiteral("/now-playing")).constLast().value(QLatin1String("is_playing")).toBool(), false);
    }

    void nowPlayingNamesThisDeviceAndItsItem()
    {
        OnDemandFixture f;
        f.signedIn();
        f.startEpisode(episode(QStringLiteral("e1")));
        QVERIFY(f.waitForRequest("PUT", QStringLiteral("/now-playing")));
        // The first report is the one sent for the start of the episode; later ones would come
        // from the heartbeat, which needs the scheduler to move.
        const QJsonObject report = f.bodiesOf("PUT", QStringLiteral("/now-playing")).constFirst();
        QCOMPARE(report.value(QLatin1String("device_id")).toString(), kThisDevice);
        const QString name = report.value(QLatin1String("device_name")).toString();
        QVERIFY(!name.isEmpty());
        // Guards against a fixed name: "Mac" is accepted only where Qt itself says the system is
        // macos.
        QVERIFY(name != QLatin1String("Mac") || QSysInfo::productType() == QLatin1String("macos"));
        QCOMPARE(report.value(QLatin1String("is_playing")).toBool(), true);
        // The item holds its type together with the whole episode and show.
        // playsAnEpisodeAnotherDeviceReported() feeds the same shape back in, so the two tests pin
        // both ends of the format.
        const QJsonObject item = report.value(QLatin1String("item")).toObject();
        QCOMPARE(item.value(QLatin1String("type")).toString(), QStringLiteral("podcast"));
        QCOMPARE(item.value(QLatin1String("episode")).toObject().value(QLatin1String("episode_id")).toString(), QStringLiteral("e1"));
        QCOMPARE(item.value(QLatin1String("show")).toObject().value(QLatin1String("show_id")).toString(), QStringLiteral("show-1"));
    }

    void heartbeatYieldsOnlyToAFreshRecordOfAnotherDevice_data()
    {
        // An empty notice means that this device plays on and writes its own record over the other
        // one. The rows place the freshness limit between 24 s and 26 s; a record stamped 10 s
        // ahead of the service's time still counts as fresh. The other record must also be playing
        // and carry a different id, and a device without a name gets a general wording.
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<int>("ageSec");
        QTest::addColumn<bool>("otherPlaying");
        QTest::addColumn<bool>("ownId");
        QTest::addColumn<QString>("notice");
        QTest::newRow("24 s old") << "Kitchen" << 24 << true << false << "Playback moved to Kitchen";
        QTest::newRow("written ahead of the service clock") << "Kitchen" << -10 << true << false << "Playback moved to Kitchen";
        QTest::newRow("26 s old is claimed") << "Kitchen" << 26 << true << false << "";
        QTest::newRow("paused elsewhere") << "Kitchen" << 3 << false << false << "";
        QTest::newRow("our own record") << "Kitchen" << 3 << true << true << "";
        QTest::newRow("nameless device") << "" << 3 << true << false << "Playback moved to another device";
    }
    void heartbeatYieldsOnlyToAFreshRecordOfAnotherDevice()
    {
        QFETCH(QString, deviceName);
        QFETCH(int, ageSec);
        QFETCH(bool, otherPlaying);
        QFETCH(bool, ownId);
        QFETCH(QString, notice);
        OnDemandFixture f;
        f.signedIn();
        // This machine's clock (2027) is years away from the service's (2030): ages are read on
        // the service's.
        f.startEpisode(episode(QStringLiteral("e1")));
        // The report for the start must be out before the other device's record is put in place.
        // Then a second PUT can only come from the heartbeat, and a yield leaves the count at 1.
        QVERIFY(f.waitForRequest("PUT", QStringLiteral("/now-playing")));
        f.otherDevicePlaying(deviceName, ageSec, otherPlaying, ownId ? kThisDevice : QStringLiteral("other"));
        f.engine->clearCalls();
        // Eight seconds bring one heartbeat due. It reads the record now on the service and either
        // yields to it or claims playback with a new report.
        f.scheduler->advance(std::chrono::seconds(8));
        if (notice.isEmpty()) {
            QVERIFY(f.waitForRequest("PUT", QStringLiteral("/now-playing"), 2));
            QCOMPARE(f.state().status, PlayStatus::Playing);
            QVERIFY(!f.state().takeoverNotice);
            return;
        }
        QTRY_COMPARE(f.state().status, PlayStatus::Stopped);
        QCOMPARE(f.state().takeoverNotice, notice);
        QVERIFY(f.engine->calls().contains(QStringLiteral("stop")));
        // Yielding leaves the other device's record alone and ends the heartbeat.
        QTest::qWait(50);
        QCOMPARE(f.bodiesOf("PUT", QStringLiteral("/now-playing")).size(), 1);
        f.service.clearRequests();
        f.scheduler->advance(std::chrono::seconds(30));
        QTest::qWait(50);
        QVERIFY(f.service.requests().isEmpty());
    }

    void recordingsAreNeitherReportedNorTakenOver()
    {
        OnDemandFixture f;
        f.signedIn();
        // The record is playing, 1 s old and from another device: an episode would yield to it at
        // the next heartbeat.
        f.otherDevicePlaying(QStringLiteral("Kitchen"), 1);
        f.notifier->playRecordingFromList(recording(QStringLiteral("r1")), std::nullopt);
        QTRY_VERIFY(f.engine->calls().contains(QStringLiteral("play")));
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        // Drops the request for the signed address, so that what is counted below comes from
        // timers alone. Thirty seconds would hold several heartbeats and two position saves.
        f.service.clearRequests();
        f.scheduler->advance(std::chrono::seconds(30));
        QTest::qWait(50);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QVERIFY(f.service.requests().isEmpty());
    }

    void seekStaysWithinTheEpisode()
    {
        OnDemandFixture f;
        f.startEpisode(episode(QStringLiteral("e1"), 600));
        f.engine->clearCalls();
        // Both targets are clamped instead of refused: 900 s becomes the episode's 600 s and -5 s
        // becomes 0, each logged in milliseconds.
        f.notifier->seek(std::chrono::seconds(900));
        f.notifier->seek(std::chrono::seconds(-5));
        QCOMPARE(f.engine->calls(), (QStringList{QStringLiteral("seek 600000"), QStringLiteral("seek 0")}));
        f.startPlaying(station(QStringLiteral("s"), QStringLiteral("S")));
        f.engine->clearCalls();
        // Live radio without a rewind window cannot seek.
        f.notifier->seek(std::chrono::seconds(5));
        QVERIFY(f.engine->calls().isEmpty());
    }

    void anEpisodeThatFailsToLoadSaysSo()
    {
        OnDemandFixture f;
        // Must be set before playback starts. startEpisode() is not used here because it goes on
        // to report a Ready player, which would contradict the failed load.
        f.engine->failLoads(HttpError(404, QStringLiteral("HTTP 404")));
        f.notifier->playEpisode(episode(QStringLiteral("e1")), show());
        QTRY_COMPARE(f.state().status, PlayStatus::Stopped);
        QVERIFY(f.state().errorNotice.has_value());
        // The notice names the episode by its title, so the listener can tell what did not load.
        QVERIFY(f.state().errorNotice->contains(QLatin1String("Episode e1")));
        QCOMPARE(f.state().speed, 1.0);
    }

    void playsAnEpisodeAnotherDeviceReported()
    {
        OnDemandFixture f;
        // Wraps the item as a now-playing record does. The episode and the show travel as complete
        // JSON objects, so playback needs no lookup by id.
        QJsonObject payload{{QStringLiteral("item"),
                             QJsonObject{{QStringLiteral("type"), QStringLiteral("podcast")},
                                         {QStringLiteral("episode"), episode(QStringLiteral("e7")).toJson()},
                                         {QStringLiteral("show"), show().toJson()}}}};
        f.notifier->playFromNowPlaying(payload);
        QTRY_VERIFY(f.engine->calls().contains(QStringLiteral("play")));
        QCOMPARE(f.state().episode->episode_id, QStringLiteral("e7"));
        QCOMPARE(f.engine->sources().constLast(), QUrl(QStringLiteral("http://127.0.0.1:9/audio/e7.mp3")));
    }

    void desktopControlsSeeTheEpisode()
    {
        OnDemandFixture f;
        f.startEpisode(episode(QStringLiteral("e-1.x")));
        f.engine->emitPosition(std::chrono::seconds(90));
        // The mapping is called directly on the player state, so neither a bridge nor a session is
        // needed.
        const MediaSessionState s = MediaSessionBridge::sessionStateFor(f.state(), true, true);
        // The prefix e comes before the episode's id, and both the dash and the dot turn into
        // underscores: e-1.x becomes ee_1_x.
        QCOMPARE(s.trackId, QStringLiteral("/org/wavelorn/episode/ee_1_x"));
        QCOMPARE(s.title, QStringLiteral("Episode e-1.x"));
        QCOMPARE(s.artist, QStringLiteral("The Show"));
        QVERIFY(s.canSeek);
        // An hour is 3,600,000,000 microseconds, more than a 32-bit int holds, so the product is
        // computed as long long.
        QCOMPARE(s.lengthUs, std::optional<qint64>(3600LL * 1'000'000));
        QCOMPARE(s.positionUs, 90LL * 1'000'000);
        QCOMPARE(s.status, MediaSessionState::Status::Playing);
    }
};

QTEST_GUILESS_MAIN(TestOnDemandPlayback)
#include "tst_on_demand_playback.moc"
