// Live radio of a signed-in listener through the service, on the scripted engine in virtual
// time: the service and the identity provider are one scripted peer on 127.0.0.1.
#include "playback_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace wavelorn;
using namespace wavelorn::testing;
using Reply = ScriptedHttpPeer::Reply;

namespace {

// The start reply, the routes and the fetch counters share these two paths, so a change here
// reaches them together.
const QString kPlaylistPath = QStringLiteral("/hls/s3cr3t/live.m3u8");
const QString kNowPlayingPath = QStringLiteral("/hls/s3cr3t/now-playing");

// The service's live transports as a test scripts them.
struct LiveService
{
    // The route handlers capture this object and read its fields on every request. A test changes
    // the service's behaviour in mid-play by assigning a field; a copy of the object would not be
    // heard.
    ScriptedHttpPeer &peer;
    int startStatus = 200;
    bool withNowPlaying = true;
    int playlistStatus = 200;
    // The playlist gains a segment on every fetch unless frozen.
    bool frozen = false;
    // Counted up before the reply is written, so the first fetch already lists seg2.ts. A frozen
    // playlist repeats the last name.
    int newestSegment = 1;
    QByteArray nowPlaying = "{\"title\":\"First Song\",\"source\":\"icy\"}";

    explicit LiveService(ScriptedHttpPeer &p) : peer(p)
    {
        peer.route("POST", QStringLiteral("/api/radio/hls/start"), [this](const auto &) {
            if (startStatus != 200)
                return Reply::json(startStatus, "{\"error\":\"cannot package\"}");
            // The now-playing address carries a query of its own, ?v=1, so that a test can see it
            // replaced. Without now-playing the field is an explicit null, not left out.
            QJsonObject body{{QStringLiteral("stationKey"), QStringLiteral("key-1")},
                             {QStringLiteral("playlistUrl"), peer.url(kPlaylistPath).toString()},
                             {QStringLiteral("nowPlayingUrl"),
                              withNowPlaying ? QJsonValue(peer.url(kNowPlayingPath + QStringLiteral("?v=1")).toString())
                                             : QJsonValue(QJsonValue::Null)}};
            return Reply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
        });
        // The playlist has two entries and just the last one changes its name, which is what the
        // stall watch has to notice.
        peer.route("GET", kPlaylistPath, [this](const auto &) {
            if (playlistStatus != 200)
                return Reply::text(playlistStatus, "gone");
            if (!frozen)
                ++newestSegment;
            return Reply::text(200, "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nseg0.ts\n#EXTINF:6.0,\nseg"
                                        + QByteArray::number(newestSegment) + ".ts\n",
                               "application/vnd.apple.mpegurl");
        });
        peer.route("GET", kNowPlayingPath, [this](const auto &) { return Reply::json(200, nowPlaying); });
        // The new access token differs from the ones tests sign in with, so the Authorization
        // header shows whether a refresh took place.
        peer.route("POST", QStringLiteral("/oauth/v2/token"),
                   Reply::json(200, "{\"access_token\":\"fresh-at\",\"refresh_token\":\"rt-2\",\"expires_in\":3600}"));
    }

    // Requests are matched by path alone: now-playing polls are counted although their query
    // differs each time.
    QList<ScriptedHttpPeer::Request> starts() const { return peer.requestsTo(QStringLiteral("/api/radio/hls/start")); }
    QList<ScriptedHttpPeer::Request> grants() const { return peer.requestsTo(QStringLiteral("/oauth/v2/token")); }
    int playlistFetches() const { return int(peer.requestsTo(kPlaylistPath).size()); }
    int nowPlayingFetches() const { return int(peer.requestsTo(kNowPlayingPath).size()); }
};

RadioStation httpStation(const QString &id = QStringLiteral("a"))
{
    return station(id, QStringLiteral("Station ") + id.toUpper(), QStringLiteral("http://radio.example/%1.mp3").arg(id));
}

// A body that is not a JSON object comes back as an empty object, so a comparison fails instead of
// crashing.
QJsonObject bodyOf(const ScriptedHttpPeer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Two clocks are at work here. Controller timers move when a test advances the scheduler, while
// requests to the peer travel over real sockets. Hence the pattern of advancing first and then
// waiting with QTRY for the effect. To show that nothing was sent, a test waits a short real time
// before it counts.
class TestLiveTransports : public QObject
{
    Q_OBJECT

    // Signed in, a station started through HLS and reported playing.
    static void playThroughHls(PlaybackFixture &f, const RadioStation &s = httpStation(),
                               std::optional<QList<RadioStation>> context = std::nullopt)
    {
        // The scripted engine does not report progress by itself, so the helper plays its part:
        // loading, then ready and playing. Nothing here forces HLS; the sign-in, the station's
        // address and the scripted start status decide which transport is used. A failed check
        // leaves just this helper, and the calling test runs on although it is already marked as
        // failed.
        await(f.notifier->play(s, context));
        f.engine->emitPlayerState(false, ProcessingState::Loading);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QCOMPARE(f.state().status, PlayStatus::Playing);
    }

    // Moves time a second at a time, letting every playlist and side-channel fetch come back
    // before the next second: their time limits run on the same virtual clock.
    static void runFor(PlaybackFixture &f, Duration total)
    {
        // A total that is not a whole number of seconds is rounded up: 2.5 s takes three steps.
        for (Duration done{0}; done < total; done += 1s) {
            f.scheduler->advance(1s);
            QTRY_COMPARE(f.notifier->liveTransports().fetchesInFlight(), 0);
        }
    }

    // Lets one stall-watch tick run and its playlist fetch come back.
    static void stallTick(PlaybackFixture &f)
    {
        // The watch ticks every 8 s. Expecting exactly one more check means that a shorter or
        // longer period would show up here.
        const int before = f.notifier->liveTransports().playlistChecks();
        runFor(f, 8s);
        QTRY_COMPARE(f.notifier->liveTransports().playlistChecks(), before + 1);
    }

private Q_SLOTS:
    void tokenIsRefreshedBeforeTheStartOnlyWhenItExpiresWithinAMinute_data()
    {
        QTest::addColumn<int>("expiresInSec");
        QTest::addColumn<int>("grants");
        QTest::addColumn<QByteArray>("sentToken");
        // With 30 s left the token is inside the minute, so one grant is made and the start
        // carries the new token. With 120 s left the old one is sent as it is.
        QTest::newRow("expires in 30 s") << 30 << 1 << QByteArray("Bearer fresh-at");
        QTest::newRow("expires in 2 min") << 120 << 0 << QByteArray("Bearer old-at");
    }
    void tokenIsRefreshedBeforeTheStartOnlyWhenItExpiresWithinAMinute()
    {
        QFETCH(int, expiresInSec);
        QFETCH(int, grants);
        QFETCH(QByteArray, sentToken);
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("old-at"), std::chrono::seconds(expiresInSec));
        playThroughHls(f);

        QCOMPARE(service.grants().size(), grants);
        QCOMPARE(service.starts().size(), 1);
        QCOMPARE(service.starts().constFirst().headers.value("Authorization"), std::optional<QByteArray>(sentToken));
        // The service is told the station's own address, while the engine gets the playlist
        // address from the reply.
        QCOMPARE(bodyOf(service.starts().constFirst()).value(QLatin1String("url")).toString(),
                 QStringLiteral("http://radio.example/a.mp3"));
        QCOMPARE(f.engine->sources(), QList<QUrl>{f.service.url(kPlaylistPath)});
        QVERIFY(f.state().liveSeekable);
        QCOMPARE(f.notifier->liveTransports().hlsStationKey(), std::optional<QString>(QStringLiteral("key-1")));
    }

    void signedOutListenersPlayTheStationItself()
    {
        // Nobody signs in on this fixture, so the service is not asked for a session and the
        // engine gets the station's address directly.
        PlaybackFixture f;
        LiveService service(f.service);
        playThroughHls(f);
        QCOMPARE(service.starts().size(), 0);
        QCOMPARE(f.engine->sources(), QList<QUrl>{QUrl(QStringLiteral("http://radio.example/a.mp3"))});
        QVERIFY(!f.state().liveSeekable);
    }

    void failedStartFallsBackToTheStationOrTheRelay()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        // The failing status stays for the whole test, so both stations below have to fall back.
        service.startStatus = 502;
        f.signIn(QStringLiteral("at-1"), 1h);

        // A secure station plays its own address; no relay is started.
        const RadioStation secure = station(QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("https://radio.example/s"));
        playThroughHls(f, secure);
        QCOMPARE(f.engine->sources().last(), QUrl(QStringLiteral("https://radio.example/s")));
        QVERIFY(!f.notifier->liveTransports().relaySource());
        QVERIFY(!f.notifier->liveTransports().hlsStationKey());

        // A plain-HTTP one goes through the relay, url, session and sid in that order.
        playThroughHls(f, httpStation());
        // Copied now, because stopping the station clears it and the keepalive body is compared
        // with it later.
        const std::optional<QString> sid = f.notifier->liveTransports().relaySid();
        // A string that does not parse gives a null UUID, so this also checks the format.
        QVERIFY(sid && !QUuid::fromString(*sid).isNull());
        QCOMPARE(QUuid::fromString(*sid).version(), QUuid::Random);
        // The full encoded text is compared because order and escaping both count: the station's
        // address must have its colon and slashes escaped to stay a single query value. The
        // session value is the listener's access token.
        QCOMPARE(f.engine->sources().last().toString(QUrl::FullyEncoded),
                 f.service.baseUrl() + QStringLiteral("/api/radio/relay?url=http%3A%2F%2Fradio.example%2Fa.mp3&session=at-1&sid=")
                     + *sid);
        QVERIFY(!f.state().liveSeekable);
        QCOMPARE(f.notifier->liveTransports().relaySource(), std::optional<QString>(QStringLiteral("http://radio.example/a.mp3")));

        // The relay is kept alive every minute until the station stops.
        f.scheduler->advance(60s);
        QTRY_COMPARE(f.service.requestsTo(QStringLiteral("/api/radio/relay/keepalive")).size(), 1);
        QCOMPARE(bodyOf(f.service.requestsTo(QStringLiteral("/api/radio/relay/keepalive")).constFirst()),
                 (QJsonObject{{QStringLiteral("sid"), *sid}}));
        await(f.notifier->stop());
        QVERIFY(!f.notifier->liveTransports().relaySid());
        // Two more keepalive periods pass. The short real wait then gives a request sent by
        // mistake time to reach the peer before the count is checked.
        f.scheduler->advance(120s);
        QTest::qWait(50);
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/radio/relay/keepalive")).size(), 1);
    }

    void relayIsReopenedWithACurrentTokenEveryFiftyMinutes()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        service.startStatus = 503;
        // Two hours of validity outlast the 51 minutes played here, so the new token in the
        // address comes from the second sign-in and not from a refresh.
        f.signIn(QStringLiteral("at-1"), 2h);
        playThroughHls(f);
        const std::optional<QString> sid = f.notifier->liveTransports().relaySid();
        QCOMPARE(f.engine->sources().size(), 1);

        // Paused when it falls due: it tries again a minute later.
        await(f.notifier->pause());
        f.engine->emitPlayerState(false, ProcessingState::Ready);
        // 3000 s is the fifty minutes at which the reopen falls due. The number of sources stays
        // at one because the listener has paused.
        f.scheduler->advance(3000s);
        QCOMPARE(f.engine->sources().size(), 1);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        f.signIn(QStringLiteral("at-2"), 2h);
        f.scheduler->advance(60s);
        QTRY_COMPARE(f.engine->sources().size(), 2);
        // The reopen changes the session token but keeps the sid, so the service sees the same
        // relay listener.
        QVERIFY(f.engine->sources().last().toString().contains(QStringLiteral("&session=at-2&sid=") + *sid));
        // Loading a source does not start it, so the reopen must also call play again.
        QTRY_COMPARE(f.engine->calls().last(), QStringLiteral("play"));
        QCOMPARE(f.notifier->liveTransports().relaySid(), sid);
    }

    void playlistGoneTwiceInARowStartsRecovery()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        playThroughHls(f);

        // The checks run 404, 200, 404, 404, giving miss counts of 1, 0, 1 and 2. Three misses in
        // total would be too many if they simply added up, so the good answer must reset the
        // count.
        service.playlistStatus = 404;
        stallTick(f);
        QCOMPARE(f.notifier->liveTransports().playlistMisses(), 1);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        // A good answer in between starts the count again.
        service.playlistStatus = 200;
        stallTick(f);
        QCOMPARE(f.notifier->liveTransports().playlistMisses(), 0);

        service.playlistStatus = 404;
        stallTick(f);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        stallTick(f);
        QCOMPARE(f.state().status, PlayStatus::Loading);
        QCOMPARE(f.notifier->recoveryAttempts(), 1);

        // Recovery starts the station again, with a new session.
        service.playlistStatus = 200;
        // Recovery waits before its first restart; two seconds of virtual time are enough to reach
        // it.
        f.scheduler->advance(2s);
        QTRY_COMPARE(service.starts().size(), 2);
    }

    void frozenPlaylistStartsRecoveryAfterThirtyEightSeconds_data()
    {
        // The 38 s limit falls between two ticks: five ticks after the first sight make 40 s and
        // start recovery, four make 32 s and do not.
        QTest::addColumn<int>("frozenTicks");
        QTest::addColumn<bool>("recovers");
        // The newest segment is first seen at the first tick; each tick is 8 s later.
        QTest::newRow("same for 40 s") << 5 << true;
        QTest::newRow("same for 32 s, then new") << 4 << false;
    }
    void frozenPlaylistStartsRecoveryAfterThirtyEightSeconds()
    {
        QFETCH(int, frozenTicks);
        QFETCH(bool, recovers);
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        playThroughHls(f);

        // Freezing before the first tick makes that tick the first sight of the segment, and so
        // the zero point of the count.
        service.frozen = true;
        stallTick(f); // first sight of the frozen segment
        for (int i = 0; i < frozenTicks; ++i)
            stallTick(f);
        QCOMPARE(f.state().status, recovers ? PlayStatus::Loading : PlayStatus::Playing);
        if (recovers)
            return;
        // The next ticks come 40 s and 48 s after the first sight. Both are past the limit, so
        // staying in Playing proves that a new segment restarts the count.
        service.frozen = false;
        stallTick(f);
        stallTick(f);
        QCOMPARE(f.state().status, PlayStatus::Playing);
    }

    void stallWatchRestsWhileNotPlaying()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        playThroughHls(f);
        await(f.notifier->pause());
        f.engine->emitPlayerState(false, ProcessingState::Ready);
        // If the watch still ran, this status would count as misses, and two of them would start
        // recovery.
        service.playlistStatus = 404;
        // That is three ticks of the watch. The fetch count is zero in total because no virtual
        // time passed before the pause.
        f.scheduler->advance(24s);
        QTest::qWait(50);
        QCOMPARE(service.playlistFetches(), 0);
        QCOMPARE(f.state().status, PlayStatus::Paused);
    }

    void sideChannelPublishesTitlesUntilItSaysThereAreNone()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        playThroughHls(f);

        // Polled at once, with the query replaced by the cache breaker.
        QTRY_COMPARE(f.state().streamTitle, std::optional<QString>(QStringLiteral("First Song")));
        const auto first = f.service.requestsTo(kNowPlayingPath).constFirst();
        QCOMPARE(first.query.queryItems().size(), 1);
        // The virtual clock has not moved since the poll, so the time now is still the value that
        // was sent.
        QCOMPARE(first.query.queryItemValue(QStringLiteral("t")), QString::number(f.scheduler->clock().nowMs()));

        // An empty title changes nothing (the titles published at the end show it).
        service.nowPlaying = "{\"title\":\"\",\"source\":\"icy\"}";
        // One poll interval is 15 s, so each of these runs brings exactly one more fetch.
        runFor(f, 15s);
        QTRY_COMPARE(service.nowPlayingFetches(), 2);

        service.nowPlaying = "{\"title\":\"Second Song\",\"source\":\"icy\"}";
        runFor(f, 15s);
        QTRY_COMPARE(f.state().streamTitle, std::optional<QString>(QStringLiteral("Second Song")));

        // "none": no more polls for this station.
        service.nowPlaying = "{\"source\":\"none\"}";
        runFor(f, 15s);
        QTRY_VERIFY(!f.notifier->liveTransports().nowPlayingUrl());
        // Four more polls would fit in this minute. The total of 4 below stands for the first
        // title, the empty one, the second title and "none".
        runFor(f, 60s);
        QTest::qWait(50);
        QCOMPARE(service.nowPlayingFetches(), 4);
        // Neighbouring equal titles are folded into one entry. A published empty title, or one
        // cleared by "none", would appear as an additional entry.
        QList<std::optional<QString>> titles;
        for (const PlayerState &published : std::as_const(f.published))
            if (titles.isEmpty() || titles.last() != published.streamTitle)
                titles << published.streamTitle;
        QCOMPARE(titles, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("First Song"), QStringLiteral("Second Song")}));
    }

    void keepaliveEveryMinuteWithNeighboursUntilStop()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        // The start reply then carries a null now-playing address, so the side channel stays out
        // of this test.
        service.withNowPlaying = false;
        f.signIn(QStringLiteral("at-1"), 2h);
        playThroughHls(f);

        runFor(f, 60s);
        QTRY_COMPARE(f.service.requestsTo(QStringLiteral("/api/radio/hls/key-1/keepalive")).size(), 1);
        runFor(f, 60s);
        QTRY_COMPARE(f.service.requestsTo(QStringLiteral("/api/radio/hls/key-1/keepalive")).size(), 2);

        await(f.notifier->stop());
        const int fetchesAtStop = service.playlistFetches();
        QVERIFY(!f.notifier->liveTransports().hlsStationKey());
        QVERIFY(!f.notifier->liveTransports().hlsPlaylistUrl());
        // Three keepalives and 22 stall-watch ticks would fall into these 180 s if stopping left
        // either timer running.
        runFor(f, 180s);
        QTest::qWait(50);
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/radio/hls/key-1/keepalive")).size(), 2);
        QCOMPARE(service.playlistFetches(), fetchesAtStop);
    }

    void neighboursArePrefetched_data()
    {
        QTest::addColumn<int>("stations");
        QTest::addColumn<QStringList>("expected");
        // The first of three stations is playing, so the next is s1 and the previous wraps round
        // to s2; the next one comes first in the request.
        QTest::newRow("three, at the first") << 3
                                             << QStringList{QStringLiteral("http://radio.example/s1.mp3"),
                                                            QStringLiteral("http://radio.example/s2.mp3")};
        // With two stations, next and previous are both s1, and it is sent once.
        QTest::newRow("two: both sides are the same station") << 2 << QStringList{QStringLiteral("http://radio.example/s1.mp3")};
        QTest::newRow("one: nothing to warm") << 1 << QStringList{};
    }
    void neighboursArePrefetched()
    {
        QFETCH(int, stations);
        QFETCH(QStringList, expected);
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        QList<RadioStation> context;
        for (int i = 0; i < stations; ++i)
            context << httpStation(QStringLiteral("s%1").arg(i));
        playThroughHls(f, context.constFirst(), context);

        const QString path = QStringLiteral("/api/radio/hls/prefetch");
        if (expected.isEmpty()) {
            // Prefetching is repeated after a keepalive, so the test waits until one has arrived
            // before it concludes that no prefetch was sent.
            runFor(f, 60s);
            QTRY_COMPARE(f.service.requestsTo(QStringLiteral("/api/radio/hls/key-1/keepalive")).size(), 1);
            QTest::qWait(50);
            QCOMPARE(f.service.requestsTo(path).size(), 0);
            return;
        }
        QTRY_COMPARE(f.service.requestsTo(path).size(), 1);
        QCOMPARE(bodyOf(f.service.requestsTo(path).constFirst()).value(QLatin1String("urls")).toArray(),
                 QJsonArray::fromStringList(expected));
        // And again after each keepalive.
        runFor(f, 60s);
        QTRY_COMPARE(f.service.requestsTo(path).size(), 2);
    }

    void laterStartReplyOfASupersededPlayChangesNothing()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        QPointer<ResponseWriter> held;
        // The peer hands over its writer and leaves the reply open, so the test chooses when the
        // answer arrives.
        f.service.route("POST", QStringLiteral("/api/radio/hls/start"), Reply::streamed([&held](ResponseWriter *w) { held = w; }));
        // Started without awaiting: the reply is held, so waiting here would never come to an end.
        auto first = start(f.notifier->play(httpStation(QStringLiteral("a"))));
        QTRY_VERIFY(held);

        // The next start fails at once: station b plays through the relay.
        f.service.route("POST", QStringLiteral("/api/radio/hls/start"), Reply::json(502, "{}"));
        await(f.notifier->play(httpStation(QStringLiteral("b"))));
        // The late answer is a complete success. Nothing but having been superseded can keep the
        // session from being used.
        held->writeHead(200, HttpHeaders{{"Content-Type", "application/json"}});
        held->write(QByteArray("{\"stationKey\":\"late\",\"playlistUrl\":\"") + f.service.url(kPlaylistPath).toEncoded()
                    + "\"}");
        held->close();
        QTRY_VERIFY(first->done);
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("b"));
        QCOMPARE(f.engine->sources().size(), 1);
        QVERIFY(f.engine->sources().constFirst().toString().contains(QStringLiteral("/api/radio/relay?url=http%3A%2F%2Fradio.example%2Fb.mp3")));
        QVERIFY(!f.notifier->liveTransports().hlsStationKey());
    }

    void nudgesStayInsideTheWindow_data()
    {
        QTest::addColumn<int>("positionSec");
        QTest::addColumn<int>("nudgeSec");
        QTest::addColumn<qint64>("seekMs");
        // 10 - 30 = -20 is raised to 0, 120 + 30 = 150 is lowered to the 120 s window, and 100 -
        // 30 = 70 s is passed on as it is.
        QTest::newRow("back 30 s at 0:10") << 10 << -30 << qint64(0);
        QTest::newRow("on 30 s at the live edge") << 120 << 30 << qint64(120000);
        QTest::newRow("back 30 s at 1:40") << 100 << -30 << qint64(70000);
    }
    void nudgesStayInsideTheWindow()
    {
        QFETCH(int, positionSec);
        QFETCH(int, nudgeSec);
        QFETCH(qint64, seekMs);
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        playThroughHls(f);
        f.engine->emitDuration(120s);
        f.engine->emitPosition(std::chrono::seconds(positionSec));
        QVERIFY(f.state().liveDvrAvailable());
        // Cleared so that the list below holds the calls of the nudge alone, which must be a
        // single seek.
        f.engine->clearCalls();
        await(f.notifier->dvrNudge(nudgeSec));
        QCOMPARE(f.engine->calls(), QStringList{QStringLiteral("seek %1").arg(seekMs)});
    }

    // While the next station's HLS session is awaited, the previous source still plays: what its
    // engine reports is not about the station on screen.
    void reportsOfThePreviousSourceDoNotLeakIntoTheNextStation()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 1h);
        playThroughHls(f);
        // Station a leaves a duration and a title behind, so the empty values checked later show
        // that the switch cleared them.
        f.engine->emitDuration(120s);
        f.engine->emitIcyTitle(QStringLiteral("A - Old Song"));
        QPointer<ResponseWriter> held;
        f.service.route("POST", QStringLiteral("/api/radio/hls/start"), Reply::streamed([&held](ResponseWriter *w) { held = w; }));
        auto next = start(f.notifier->play(station(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("http://radio.example/b.mp3"))));
        QTRY_VERIFY(held);

        // Each report would do visible harm if it counted for station b: a wrong title, a wrong
        // window, a status of Playing, and, with Idle, a recovery.
        f.engine->emitIcyTitle(QStringLiteral("A - Next Song"));
        f.engine->emitDuration(180s);
        f.engine->emitPlayerState(true, ProcessingState::Buffering);
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        f.engine->emitPlayerState(false, ProcessingState::Idle);
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("b"));
        QCOMPARE(f.state().status, PlayStatus::Loading);
        QVERIFY(!f.state().streamTitle);
        QVERIFY(!f.state().duration);
        QVERIFY(!f.state().liveSeekable);
        QCOMPARE(f.notifier->recoveryAttempts(), 0);

        // Station b is a plain stream through the relay: no rewind, and only its own title.
        held->writeHead(502, HttpHeaders{{"Content-Type", "application/json"}});
        held->write("{}");
        held->close();
        QTRY_VERIFY(next->done);
        // Station b's own source is loaded now, so the engine's reports count again.
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QCOMPARE(f.state().status, PlayStatus::Playing);
        QVERIFY(!f.state().streamTitle);
        QVERIFY(!f.state().duration);
        QVERIFY(!f.state().liveDvrAvailable());
    }

    // The relay's periodic reopen may still be loading when the listener taps another station.
    void aRelayReopenInFlightDoesNotPlayTheOldStationAfterANewerTap()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        service.startStatus = 503;
        f.signIn(QStringLiteral("at-1"), 2h);
        playThroughHls(f);
        // From here on loads stay pending until the test resolves them, the reopen's load and
        // station b's alike.
        f.engine->holdLoads();
        f.scheduler->advance(3000s);
        QTRY_VERIFY(f.engine->hasPendingLoad());
        // The baseline: the old reopen must add nothing to it, and station b exactly one.
        const qsizetype plays = f.engine->calls().count(QStringLiteral("play"));

        QPointer<ResponseWriter> held;
        f.service.route("POST", QStringLiteral("/api/radio/hls/start"), Reply::streamed([&held](ResponseWriter *w) { held = w; }));
        auto next = start(f.notifier->play(httpStation(QStringLiteral("b"))));
        QTRY_VERIFY(held);
        // The old station's load completes while b still waits for its session. A play call now
        // would bring back the station the listener has left.
        f.engine->resolvePendingLoad();
        QTest::qWait(20);
        QCOMPARE(f.engine->calls().count(QStringLiteral("play")), plays);
        QCOMPARE(f.state().station->stationuuid, QStringLiteral("b"));
        // The failed start sends b to the relay, whose load is held as well, so one more load must
        // be resolved before play.
        held->writeHead(503, HttpHeaders{{"Content-Type", "application/json"}});
        held->write("{}");
        held->close();
        QTRY_VERIFY(f.engine->hasPendingLoad());
        f.engine->resolvePendingLoad();
        QTRY_VERIFY(next->done);
        QCOMPARE(f.engine->calls().count(QStringLiteral("play")), plays + 1);
    }

    // A station declared dead keeps nothing running at the service.
    void exhaustedRecoveryEndsTheSessionAndItsPolls()
    {
        PlaybackFixture f;
        LiveService service(f.service);
        f.signIn(QStringLiteral("at-1"), 2h);
        playThroughHls(f);
        // Checked before the break so that its absence at the end means the polling was ended, not
        // that it never began.
        QVERIFY(f.notifier->liveTransports().nowPlayingUrl());
        f.engine->failLoads(NetworkError(QStringLiteral("Connection refused")));
        // Must be set before the warning is logged. Qt Test also fails the test if the message
        // never comes, so this checks that recovery really gave up.
        QTest::ignoreMessage(QtWarningMsg, "live recovery exhausted for Station A");
        f.streamBreaks();
        // Each restart asks the service for a session first: let its answer arrive between steps.
        for (int i = 0; i < 600 && f.state().status != PlayStatus::Stopped; ++i) {
            f.scheduler->advance(1s);
            QTest::qWait(5);
        }
        QCOMPARE(f.state().status, PlayStatus::Stopped);
        QVERIFY(f.state().errorNotice);
        QVERIFY(!f.notifier->liveTransports().hlsStationKey());
        QVERIFY(!f.notifier->liveTransports().nowPlayingUrl());
        QVERIFY(!f.notifier->liveTransports().relaySid());
        // What was already on its way arrives; nothing new is sent after that.
        QTRY_COMPARE(f.notifier->liveTransports().fetchesInFlight(), 0);
        QTest::qWait(20);
        // Requests to every path are counted. In the next 120 s a session left running would send
        // 2 keepalives, 8 title polls and 15 playlist checks.
        const qsizetype requests = f.service.requests().size();
        runFor(f, 120s);
        QCOMPARE(f.service.requests().size(), requests);
    }
};

// Runs on a core application without a display, which still provides the event loop that the
// peer's sockets and the QTRY waits need.
QTEST_GUILESS_MAIN(TestLiveTransports)
#include "tst_live_transports.moc"
