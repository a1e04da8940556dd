// The podcast client against a scripted service: what each call sends (paths, queries, bodies,
// the sign-in), how answers and refusals are read, and its time limits in virtual time.
#include "api/http_client.h"
#include "async_test.h"
#include "core/virtual_time.h"
#include "podcast/podcast_api.h"
#include "scripted_http_peer.h"
#include "test_json.h"

#include <QJsonArray>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;
using Peer = ScriptedHttpPeer;

namespace {

// Serves both as the single show that adding a feed answers and as the first entry of the scripted
// lists.
const QByteArray kShowJson = sq("{'show_id':'s1','feed_url':'http://h/f.xml','title':'Show'}");

QString compactText(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted, so the text comes out in key order whatever order the
    // service used. That is why the import row expects 'shows' before 'skipped' although its
    // answer has them the other way round.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString showIds(const QList<Podcast> &shows)
{
    QStringList ids;
    for (const Podcast &show : shows)
        ids << show.show_id;
    // An empty list gives an empty string, which is what the rows answered with "[]" expect.
    return ids.join(u',');
}

// Runs one operation by name and sums its result up as text.
QCoro::Task<QString> runPodcastOperation(const PodcastApi &api, QString operation)
{
    // The same text as the bearer token set in init(). The expected targets hold no session
    // parameter, so the rows also show that the header replaces it.
    const QString s = u"tok"_s;
    if (operation == u"categories") {
        QStringList names;
        for (const PodcastCategory &category : co_await api.categories())
            names << category.name;
        co_return names.join(u',');
    }
    if (operation == u"trending")
        co_return showIds(co_await api.trending());
    // An empty category must be left out of the query altogether: the expected target has a limit
    // but no cat.
    if (operation == u"trending with an empty category")
        co_return showIds(co_await api.trending(QString()));
    if (operation == u"trending in a category")
        co_return showIds(co_await api.trending(u"True Crime"_s));
    // The space and the ampersand would break the query if sent as they are; the expected target
    // carries a%20b%26c.
    if (operation == u"discover")
        co_return showIds(co_await api.discover(u"a b&c"_s));
    if (operation == u"shows")
        co_return showIds(co_await api.shows(50, 100));
    if (operation == u"shows matching")
        co_return showIds(co_await api.shows(50, 0, u"jazz & blues"_s));
    // The slash belongs to the id and must not open a new path segment, so a%2Fb%20c is expected
    // in the path.
    if (operation == u"episodes")
        co_return QString::number((co_await api.episodes(u"a/b c"_s, 50, 0)).size());
    if (operation == u"preview") {
        const PodcastPreview preview = co_await api.preview(u"https://example.com/feed.xml?a=1&b=2"_s);
        co_return preview.show.title + u':' + QString::number(preview.episodes.size());
    }
    if (operation == u"transcript")
        co_return co_await api.transcriptText(u"http://h/t 1.vtt"_s);
    if (operation == u"subscriptions")
        co_return showIds(co_await api.subscriptions(s));
    if (operation == u"subscribe") {
        co_await api.subscribe(u"s 1"_s, s);
        co_return QString();
    }
    if (operation == u"unsubscribe") {
        co_await api.unsubscribe(u"s/1"_s, s);
        co_return QString();
    }
    if (operation == u"add a typed feed")
        co_return (co_await api.addFeed(u"https://h/f.xml"_s, s)).show_id;
    if (operation == u"add a found feed")
        co_return (co_await api.addFeed(u"https://h/f.xml"_s, s, u"index"_s)).show_id;
    if (operation == u"import opml")
        co_return compactText(co_await api.importOpml(u"<opml/>"_s, s));
    if (operation == u"progress") {
        QStringList entries;
        for (const EpisodeProgress &p : co_await api.progress(u"s1"_s, s))
            entries << p.episode_id + u'@' + QString::number(p.position_seconds);
        co_return entries.join(u',');
    }
    if (operation == u"get position")
        co_return compactText(co_await api.getPosition(u"e/1"_s, s));
    if (operation.startsWith(u"put position")) {
        // Two rows share this branch, and the end of the name decides between them: "of an unknown
        // length" does not end with "of a known length", so that save stays uncompleted and
        // without a duration.
        EpisodePositionSave save;
        save.positionSeconds = 3600;
        save.completed = operation.endsWith(u"of a known length");
        // Left unset for the other row, whose expected body has no duration_seconds key at all,
        // not a null one.
        if (save.completed)
            save.durationSeconds = 3600;
        // One in the morning at an offset of 3600 seconds is midnight UTC, so the body must carry
        // 2027-01-01T00:00:00.000Z. A client that wrote the local time would be an hour off.
        save.clientUpdatedAt = QDateTime(QDate(2027, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 3600);
        co_await api.putPosition(u"e 1"_s, save, s);
        co_return QString();
    }
    if (operation == u"get now playing") {
        const NowPlayingRecord record = co_await api.getNowPlaying(s);
        // A dash stands for a missing item or service time, so that absence shows up in the text
        // compared.
        co_return record.deviceName + u'|' + (record.isPlaying ? u"playing"_s : u"paused"_s) + u'|'
            + (record.item ? record.item->value(u"type"_s).toString() : u"-"_s) + u'|'
            + (record.serverTime ? record.serverTime->toString(Qt::ISODate) : u"-"_s);
    }
    if (operation == u"put now playing") {
        NowPlayingReport report;
        report.item = QJsonObject{{u"type"_s, u"radio"_s}, {u"station"_s, QJsonObject{{u"name"_s, u"R"_s}}}};
        report.positionSeconds = 12;
        report.playing = true;
        report.deviceId = u"d1"_s;
        report.deviceName = u"Desk"_s;
        co_await api.putNowPlaying(report, s);
        co_return QString();
    }
    // Several operations rightly return an empty string, so a misspelt row name has to fail here
    // and not pass for one of them.
    throw AppError(u"no such operation: "_s + operation);
}

} // namespace

// Each test gets its own peer, client and API. The requests really travel to the scripted peer,
// but the client's time limits run on the virtual scheduler, so a test waits for network events
// with the QTRY macros and moves time by hand with advance().
class TestPodcastApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    std::shared_ptr<HttpClient> m_client;
    std::unique_ptr<PodcastApi> m_api;

private Q_SLOTS:
    void init()
    {
        m_scheduler = std::make_unique<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_client = std::make_shared<QtHttpClient>(*m_scheduler);
        // The API shares ownership of the client, so both pointers must be reset before the client
        // goes away.
        m_api = std::make_unique<PodcastApi>(m_peer->baseUrl(), m_client);
        m_api->setBearerToken(u"tok"_s);
    }
    void cleanup()
    {
        // Users go before what they use: first the API, then the client it shares, then the peer,
        // and last the scheduler on which the client was built.
        m_api.reset();
        m_client.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    void eachOperationSendsItsRequestAndReadsItsAnswer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request"); // method and target
        QTest::addColumn<QByteArray>("body");    // JSON sent; empty for none
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        // The second show has nothing but an id, so the list rows also require that missing fields
        // do not spoil the decoding.
        const QByteArray shows = "[" + kShowJson + sq(",{'show_id':'s2'}]");
        // The row's name is also the operation handed to runPodcastOperation(), so it must match
        // one of the names there to the letter.
        const auto row = [](const char *operation, const char *request, const QByteArray &body,
                            const QByteArray &answer, const char *result) {
            QTest::newRow(operation) << QString::fromUtf8(operation) << QByteArray(request) << body << answer
                                     << QString::fromUtf8(result);
        };
        row("categories", "GET /api/podcasts/categories", {}, sq("[{'id':1,'name':'News'},{'id':2,'name':'Tech'}]"),
            "News,Tech");
        // The operation passes no limit, so 20 is the default of the call itself.
        row("trending", "GET /api/podcasts/trending?limit=20", {}, shows, "s1,s2");
        row("trending with an empty category", "GET /api/podcasts/trending?limit=20", {}, "[]", "");
        row("trending in a category", "GET /api/podcasts/trending?cat=True%20Crime&limit=20", {}, shows, "s1,s2");
        row("discover", "GET /api/podcasts/discover?limit=50&q=a%20b%26c", {}, shows, "s1,s2");
        row("shows", "GET /api/podcasts/shows?limit=50&offset=100", {}, shows, "s1,s2");
        row("shows matching", "GET /api/podcasts/shows?limit=50&offset=0&q=jazz%20%26%20blues", {}, "[]", "");
        row("episodes", "GET /api/podcasts/shows/a%2Fb%20c/episodes?limit=50&offset=0", {},
            sq("[{'episode_id':'e1'},{'episode_id':'e2'}]"), "2");
        row("preview", "GET /api/podcasts/preview?feed_url=https%3A%2F%2Fexample.com%2Ffeed.xml%3Fa%3D1%26b%3D2", {},
            sq("{'show':{'title':'Found'},'episodes':[{'title':'E'}]}"), "Found:1");
        row("transcript", "GET /api/podcasts/transcript?url=http%3A%2F%2Fh%2Ft%201.vtt", {}, "WEBVTT\n", "WEBVTT\n");
        row("subscriptions", "GET /api/podcasts/subscriptions", {}, shows, "s1,s2");
        row("subscribe", "POST /api/podcasts/subscriptions", sq("{'show_id':'s 1'}"), "{}", "");
        // The answer has no body at all, and the call must still count as a success.
        row("unsubscribe", "DELETE /api/podcasts/subscriptions/s%2F1", {}, "", "");
        row("add a typed feed", "POST /api/podcasts/feeds", sq("{'feed_url':'https://h/f.xml','source':'user'}"),
            kShowJson, "s1");
        row("add a found feed", "POST /api/podcasts/feeds", sq("{'feed_url':'https://h/f.xml','source':'index'}"),
            kShowJson, "s1");
        row("import opml", "POST /api/podcasts/import-opml", sq("{'opml':'<opml/>'}"),
            sq("{'added':2,'failed':1,'skipped':0,'shows':[]}"), sq("{'added':2,'failed':1,'shows':[],'skipped':0}"));
        // A fractional position loses its fraction and is not rounded: 60.9 reads as 60.
        row("progress", "GET /api/podcasts/shows/s1/progress", {},
            sq("[{'episode_id':'e1','position_seconds':30},{'episode_id':'e2','position_seconds':60.9}]"), "e1@30,e2@60");
        row("get position", "GET /api/podcasts/episodes/e%2F1/position", {},
            sq("{'episode_id':'e/1','position_seconds':0,'completed':false}"),
            sq("{'completed':false,'episode_id':'e/1','position_seconds':0}"));
        row("put position of a known length", "PUT /api/podcasts/episodes/e%201/position",
            sq("{'position_seconds':3600,'duration_seconds':3600,'completed':true,'client_updated_at':'2027-01-01T00:00:00.000Z'}"),
            "", "");
        row("put position of an unknown length", "PUT /api/podcasts/episodes/e%201/position",
            sq("{'position_seconds':3600,'completed':false,'client_updated_at':'2027-01-01T00:00:00.000Z'}"), "", "");
        row("get now playing", "GET /api/podcasts/now-playing", {},
            sq("{'item':{'type':'podcast'},'device_name':'Phone','is_playing':true,'server_time':'2027-01-01T10:00:00Z'}"),
            "Phone|playing|podcast|2027-01-01T10:00:00Z");
        row("put now playing", "PUT /api/podcasts/now-playing",
            sq("{'item':{'type':'radio','station':{'name':'R'}},'position_seconds':12,'is_playing':true,"
            "'device_id':'d1','device_name':'Desk'}"),
            "", "");
    }
    void eachOperationSendsItsRequestAndReadsItsAnswer()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        // Answers whatever path is asked for, so that a wrong method or target shows up in the
        // comparison below and not as a failed call.
        m_peer->fallback([answer](const Peer::Request &) { return Peer::Reply::json(200, answer); });
        QCOMPARE(await(runPodcastOperation(*m_api, operation)), result);

        // Exactly one, so a repeated or additional request fails the row even when the result is
        // right.
        QCOMPARE(m_peer->requests().size(), 1);
        const Peer::Request sent = m_peer->requests().constFirst();
        // The target is compared as sent, with its percent escapes, which is how the rows check
        // the encoding of ids and queries.
        QCOMPARE(sent.method + ' ' + sent.target, request);
        QCOMPARE(sent.headers.value("Authorization"), std::optional<QByteArray>("Bearer tok"));
        if (body.isEmpty()) {
            QVERIFY(sent.body.isEmpty());
        } else {
            QCOMPARE(sent.headers.value("Content-Type"), std::optional<QByteArray>("application/json"));
            // Both sides are parsed first, so the order of the keys and the spacing do not matter,
            // while a missing or additional key does.
            QCOMPARE(QJsonDocument::fromJson(sent.body), QJsonDocument::fromJson(body));
        }
    }

    // No reply is scripted: the empty list has to come from the client alone, without a request.
    void anEmptySearchOfTheIndexAsksNothing()
    {
        QVERIFY(await(m_api->discover(QString())).isEmpty());
        QVERIFY(m_peer->requests().isEmpty());
    }

    // With no bearer token the session passed to the call becomes a query parameter, its plus sign
    // written as %2B because a bare one is often read as a space. The categories call takes no
    // session, so its target stays bare. Neither request may carry an Authorization header.
    void withoutABearerTokenTheSessionGoesInTheQuery()
    {
        m_api->setBearerToken(std::nullopt);
        m_peer->fallback([](const Peer::Request &) { return Peer::Reply::json(200, "[]"); });
        await(m_api->subscriptions(u"t+k"_s));
        await(m_api->categories());
        QCOMPARE(m_peer->requests().at(0).target, QByteArray("/api/podcasts/subscriptions?session=t%2Bk"));
        QCOMPARE(m_peer->requests().at(1).target, QByteArray("/api/podcasts/categories"));
        for (const Peer::Request &sent : m_peer->requests())
            QVERIFY(!sent.headers.contains("Authorization"));
    }

    // The body has no server_time, so the record must take 10:00:05 UTC from the reply's Date
    // header. The null item must read as no item, not as an empty one.
    void nowPlayingTakesTheServiceTimeFromTheDateHeaderWhenAbsent()
    {
        m_peer->route("GET", u"/api/podcasts/now-playing"_s, [](const Peer::Request &) {
            Peer::Reply reply = Peer::Reply::json(200, sq("{'item':null}"));
            reply.headers.set("Date", "Fri, 01 Jan 2027 10:00:05 GMT");
            return reply;
        });
        const NowPlayingRecord record = await(m_api->getNowPlaying(u"tok"_s));
        QVERIFY(!record.item);
        QCOMPARE(record.serverTime, std::optional<QDateTime>(QDateTime(QDate(2027, 1, 1), QTime(10, 0, 5), Qt::UTC)));
    }

    // An empty message marks a row that must fail with FormatError; the others must fail with
    // HttpError. Their message is the status alone: the error text in the 404 and 422 bodies does
    // not appear in it.
    void refusalsAndBadAnswers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message"); // "" for a format failure
        QTest::newRow("not found") << u"episodes"_s << 404 << QByteArray(sq("{'error':'no such show'}")) << u"HTTP 404"_s;
        QTest::newRow("refused feed") << u"add a typed feed"_s << 422 << QByteArray(sq("{'error':'not a feed'}"))
                                      << u"HTTP 422"_s;
        QTest::newRow("signed out") << u"subscriptions"_s << 401 << QByteArray("{}") << u"HTTP 401"_s;
        QTest::newRow("preview failed") << u"preview"_s << 502 << QByteArray("{}") << u"HTTP 502"_s;
        // An object where a list belongs is a failure even with status 200; taking it for an empty
        // chart would hide a broken answer.
        QTest::newRow("a list that is not one") << u"trending"_s << 200 << QByteArray("{}") << QString();
        QTest::newRow("not JSON") << u"import opml"_s << 200 << QByteArray("<html>") << QString();
    }
    void refusalsAndBadAnswers()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        m_peer->fallback([status, answer](const Peer::Request &) { return Peer::Reply::json(status, answer); });
        // Started and not awaited, so that the failure is kept in the outcome, where its type and
        // message can be examined.
        const auto outcome = start(runPodcastOperation(*m_api, operation));
        QTRY_VERIFY(outcome->done);
        if (message.isEmpty()) {
            QVERIFY2(outcome->failedWith<FormatError>(), qPrintable(outcome->errorMessage()));
        } else {
            QVERIFY(outcome->failedWith<HttpError>());
            QCOMPARE(outcome->errorMessage(), message);
        }
    }

    // The ordinary calls listed here give up after 12 seconds, while an OPML import is allowed
    // 180.
    void timeLimits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("limitS");
        QTest::newRow("a read") << u"shows"_s << u"/api/podcasts/shows"_s << 12;
        QTest::newRow("a change") << u"subscribe"_s << u"/api/podcasts/subscriptions"_s << 12;
        QTest::newRow("adding a feed") << u"add a typed feed"_s << u"/api/podcasts/feeds"_s << 12;
        QTest::newRow("an OPML import") << u"import opml"_s << u"/api/podcasts/import-opml"_s << 180;
    }
    void timeLimits()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(int, limitS);
        // The empty method lets one route hold both the GET and the POST rows. The stalled reply
        // never completes the call, so nothing but the time limit can end it.
        m_peer->route("", path, Peer::Reply::stall());
        const auto outcome = start(runPodcastOperation(*m_api, operation));
        // The request must have arrived before the clock moves, or the virtual time could pass
        // before the call is under way.
        QTRY_COMPARE(m_peer->requestsTo(path).size(), 1);
        // Stops one millisecond short of the limit: for 12 seconds that is 11999, and the later
        // step of 1 reaches 12000.
        m_scheduler->advance(std::chrono::milliseconds(limitS * 1000 - 1));
        // Real time, to let a timeout that fired too early reach the outcome before it is checked.
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        m_scheduler->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->failedWith<TimeoutError>(), qPrintable(outcome->errorMessage()));
    }

    // In a path ".." would climb to the parent, and an empty id would leave the address of the
    // collection. Both must fail before anything is sent, hence the check that the peer saw no
    // request.
    void idsThatAreNoPathSegmentAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, await(m_api->episodes(u".."_s, 50)));
        QVERIFY_THROWS_EXCEPTION(FormatError, await(m_api->unsubscribe(QString(), u"tok"_s)));
        QVERIFY(m_peer->requests().isEmpty());
    }
};

// The client needs an event loop but no windows, so the test runs with a core application and
// needs no display.
QTEST_GUILESS_MAIN(TestPodcastApi)
#include "tst_podcast_api.moc"
