/*
 * Tests the HTTP base class partly on hand-made values and partly through a real client talking to
 * a scripted local peer. The tests of status checking, address building, headers and list decoding
 * send nothing. The wire tests give the peer a route, start a call as a coroutine and wait in the
 * event loop until its outcome is done. Sockets run in real time while the client's time limits
 * run on a virtual clock, so a limit passes when a test advances that clock. The scheduler, peer
 * and client are made anew around each test run.
 */
#include "api/api_base.h"
#include "async_test.h"
#include "core/virtual_time.h"
#include "scripted_http_peer.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// Smallest item type that decodeList can build. A missing or non-string name becomes an empty
// string instead of an error, so the failures expected of decodeList come from its own checks and
// not from here.
struct Named
{
    QString name;
    static Named fromJson(const QJsonObject &o) { return {o.value(QLatin1String("name")).toString()}; }
};

} // namespace

class TestApiBase : public QObject
{
    Q_OBJECT

    std::unique_ptr<VirtualScheduler> m_scheduler;
    // The client is built on a reference to the scheduler, so the scheduler has to outlive it.
    std::unique_ptr<Peer> m_peer;
    std::shared_ptr<HttpClient> m_client;

    // Builds an instance aimed at the peer and sharing m_client, so closing m_client also affects
    // calls made through the returned object. Without arguments it has neither a time limit of its
    // own nor a bearer token.
    ApiBase api(std::optional<Duration> timeout = std::nullopt, std::optional<QString> token = std::nullopt)
    {
        ApiBase base(m_peer->baseUrl(), m_client, timeout);
        base.setBearerToken(token);
        return base;
    }

private Q_SLOTS:
    // Qt Test runs this before each data row as well as before each plain test, so routes and
    // recorded requests do not carry over. If the peer cannot start, QVERIFY leaves at once and
    // the test body is not run.
    void init()
    {
        m_scheduler = std::make_unique<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_client = std::make_shared<QtHttpClient>(*m_scheduler);
    }
    void cleanup()
    {
        // The client goes first, while the scheduler it refers to still exists.
        m_client.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    // The rows sit on both edges of the accepted range: 199 and 300 fail, 200 and 299 pass. The
    // 299 row also asks for the body, which must not turn a success into an error.
    void checkPassesOnlyTwoHundreds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("includeBody");
        QTest::addColumn<QString>("error");
        QTest::newRow("200") << 200 << false << QString();
        QTest::newRow("204") << 204 << false << QString();
        QTest::newRow("299") << 299 << true << QString();
        QTest::newRow("199") << 199 << false << QStringLiteral("HTTP 199");
        QTest::newRow("300") << 300 << false << QStringLiteral("HTTP 300");
        QTest::newRow("404 without body") << 404 << false << QStringLiteral("HTTP 404");
        QTest::newRow("409 with body") << 409 << true << QStringLiteral("HTTP 409: already there");
    }
    void checkPassesOnlyTwoHundreds()
    {
        QFETCH(int, status);
        QFETCH(bool, includeBody);
        QFETCH(QString, error);
        HttpResponse response;
        response.status = status;
        // The body is set for all rows. "404 without body" therefore shows that the text is left
        // out of the message when includeBody is false, not that the response had none.
        response.body = "already there";
        try {
            ApiBase::check(response, includeBody);
            // Reached when check did not throw, which is right just for rows without an expected
            // error. A success row that throws fails below instead, since its message is compared
            // with an empty string.
            QVERIFY2(error.isEmpty(), "check passed a failure status");
        } catch (const HttpError &e) {
            QCOMPARE(e.message(), error);
            QCOMPARE(e.status(), status);
        }
    }

    // A null session string stands for no session. The expected column holds what follows the
    // host.
    void uriFollowsTheSessionAndQueryRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QueryMap>("query");
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("bearer");
        QTest::addColumn<QString>("expected");
        const QueryMap none;
        QTest::newRow("session without bearer") << "/api/x" << none << "tok" << false << "/api/x?session=tok";
        QTest::newRow("session with bearer is not sent") << "/api/x" << none << "tok" << true << "/api/x";
        QTest::newRow("query in path survives") << "/api/x?a=1" << none << QString() << false << "/api/x?a=1";
        // The given query takes the place of the one in the path instead of being merged with it:
        // a=1 is gone and limit=20 remains.
        QTest::newRow("query replaces path query")
            << "/api/x?a=1" << QueryMap{{QStringLiteral("limit"), QStringLiteral("20")}} << QString() << false
            << "/api/x?limit=20";
        // A bare & would split the value into two parameters, and a bare + may be read as a space
        // by servers that decode form data. Hence %26 and %2B, with spaces as %20.
        QTest::newRow("reserved characters encoded")
            << "/api/s" << QueryMap{{QStringLiteral("q"), QStringLiteral("rock & roll+jazz")}} << QString() << false
            << "/api/s?q=rock%20%26%20roll%2Bjazz";
        QTest::newRow("query and session")
            << "/api/s" << QueryMap{{QStringLiteral("offset"), QStringLiteral("0")}} << "t" << false
            << "/api/s?offset=0&session=t";
    }
    void uriFollowsTheSessionAndQueryRules()
    {
        QFETCH(QString, path);
        QFETCH(QueryMap, query);
        QFETCH(QString, session);
        QFETCH(bool, bearer);
        QFETCH(QString, expected);
        ApiBase base(QStringLiteral("https://svc.example/"), m_client);
        if (bearer)
            base.setBearerToken(QStringLiteral("bearer"));
        // An empty map is passed as no query at all. That is the case in which a=1 from the path
        // has to survive.
        const QUrl url = base.uri(path, query.isEmpty() ? std::nullopt : std::optional<QueryMap>(query),
                                  session.isNull() ? std::nullopt : std::optional<QString>(session));
        QCOMPARE(url.toString(QUrl::FullyEncoded), QStringLiteral("https://svc.example") + expected);
    }

    void headersCarryAcceptBearerAndOverrides()
    {
        ApiBase base(QStringLiteral("http://x"), m_client);
        QCOMPARE(base.headers().fields(), (HttpHeaders{{"Accept", "application/json"}}).fields());
        base.setBearerToken(QStringLiteral("abc"));
        // The lower-case "accept" must replace the default Accept, as header names ignore case.
        // The count of 3 below proves it: a second Accept field beside Authorization and X-Extra
        // would make 4.
        const HttpHeaders h = base.headers(HttpHeaders{{"accept", "audio/x-mpegurl"}, {"X-Extra", "1"}});
        QCOMPARE(h.value("Accept"), std::optional<QByteArray>("audio/x-mpegurl"));
        QCOMPARE(h.value("Authorization"), std::optional<QByteArray>("Bearer abc"));
        QCOMPARE(h.value("X-Extra"), std::optional<QByteArray>("1"));
        QCOMPARE(h.fields().size(), 3);
    }

    void getAndSendGoOverTheWire()
    {
        // The three routes share one path and differ in method and status, so the status that
        // comes back tells which route answered.
        m_peer->route("GET", QStringLiteral("/api/thing"), Peer::Reply::json(200, R"({"ok":true})"));
        m_peer->route("POST", QStringLiteral("/api/thing"), Peer::Reply::json(201, R"({"made":1})"));
        m_peer->route("DELETE", QStringLiteral("/api/thing"), Peer::Reply::json(204, ""));
        ApiBase base = api(std::nullopt, QStringLiteral("tok"));

        auto got = start(base.get(base.uri(QStringLiteral("/api/thing"))));
        QTRY_VERIFY(got->done);
        QCOMPARE(got->value->status, 200);
        QCOMPARE(got->value->body, QByteArray(R"({"ok":true})"));
        // Taken before the next call starts, because last() would then give a later request.
        const auto getRequest = m_peer->requests().last();
        QCOMPARE(getRequest.headers.value("Accept"), std::optional<QByteArray>("application/json"));
        QCOMPARE(getRequest.headers.value("Authorization"), std::optional<QByteArray>("Bearer tok"));
        QVERIFY(!getRequest.headers.contains("Content-Type"));

        // The non-ASCII letter shows that the string travels as UTF-8: ë is two bytes on the wire
        // and must decode to the same text.
        auto posted = start(base.send("POST", base.uri(QStringLiteral("/api/thing")), QStringLiteral(R"({"name":"Zoë"})")));
        QTRY_VERIFY(posted->done);
        QCOMPARE(posted->value->status, 201);
        const auto postRequest = m_peer->requests().last();
        QCOMPARE(postRequest.method, QByteArray("POST"));
        QCOMPARE(postRequest.headers.value("Content-Type"), std::optional<QByteArray>("application/json"));
        QCOMPARE(QString::fromUtf8(postRequest.body), QStringLiteral(R"({"name":"Zoë"})"));

        // Sent without a body, so no Content-Type may be announced, just as for the GET.
        auto deleted = start(base.send("DELETE", base.uri(QStringLiteral("/api/thing"))));
        QTRY_VERIFY(deleted->done);
        QCOMPARE(deleted->value->status, 204);
        const auto deleteRequest = m_peer->requests().last();
        QCOMPARE(deleteRequest.method, QByteArray("DELETE"));
        QVERIFY(!deleteRequest.headers.contains("Content-Type"));
    }

    // A callLimitS of 0 means that the call passes no limit. In the last row the client allows 30
    // s and the call 5 s, so ending at 5 s shows that the call's own limit wins.
    void timeLimitAbortsAStalledRequest_data()
    {
        QTest::addColumn<int>("clientLimitS");
        QTest::addColumn<int>("callLimitS");
        QTest::addColumn<bool>("viaSend");
        QTest::newRow("get with the client's limit") << 10 << 0 << false;
        QTest::newRow("send with the client's limit") << 10 << 0 << true;
        QTest::newRow("send with its own limit") << 30 << 5 << true;
    }
    void timeLimitAbortsAStalledRequest()
    {
        QFETCH(int, clientLimitS);
        QFETCH(int, callLimitS);
        QFETCH(bool, viaSend);
        // The empty method lets one route serve both the GET and the POST rows.
        m_peer->route("", QStringLiteral("/api/slow"), Peer::Reply::stall());
        ApiBase base = api(Duration(clientLimitS * 1000));
        const QUrl url = base.uri(QStringLiteral("/api/slow"));
        auto outcome = viaSend ? start(base.send("POST", url, QStringLiteral("{}"),
                                                 callLimitS ? std::optional<Duration>(Duration(callLimitS * 1000))
                                                            : std::nullopt))
                               : start(base.get(url));
        // The request must have reached the peer before the clock moves, so that the limit is
        // tested on a call in flight.
        QTRY_COMPARE(m_peer->requestsTo(QStringLiteral("/api/slow")).size(), 1);
        const int limit = callLimitS ? callLimitS : clientLimitS;
        // Stops one millisecond short: 4999 ms for the 5 s limit, 9999 ms for 10 s. The real 20 ms
        // wait then gives an early abort the chance to show before done is checked.
        m_scheduler->advance(Duration(limit * 1000 - 1));
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        m_scheduler->advance(1ms);
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->failedWith<TimeoutError>(), qPrintable(outcome->errorMessage()));
    }

    // The registry closes its clients when it goes: a side call still waiting must end then, or
    // it keeps the client and its network thread alive past the application object.
    void closingTheClientEndsEveryWaitingRequest()
    {
        m_peer->route("", QStringLiteral("/api/slow"), Peer::Reply::stall());
        // The virtual clock is not advanced in this test, so it is close() and not a time limit
        // that ends the call.
        ApiBase base = api();
        auto outcome = start(base.get(base.uri(QStringLiteral("/api/slow"))));
        QTRY_COMPARE(m_peer->requestsTo(QStringLiteral("/api/slow")).size(), 1);
        m_client->close();
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->failedWith<NetworkError>(), qPrintable(outcome->errorMessage()));
    }

    void unreachableHostIsANetworkError()
    {
        // Read before the peer stops. The port was in use a moment ago and now has no listener, so
        // connecting to it fails.
        const quint16 closedPort = m_peer->port();
        m_peer->stop();
        ApiBase base(QStringLiteral("http://127.0.0.1:%1").arg(closedPort), m_client);
        auto outcome = start(base.get(base.uri(QStringLiteral("/api/x"))));
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->failedWith<NetworkError>(), qPrintable(outcome->errorMessage()));
    }

    void droppedConnectionIsANetworkError()
    {
        // Here the peer is listening, so the failure comes from a connection that breaks off and
        // not from one that could not be made.
        m_peer->route("GET", QStringLiteral("/api/drop"), Peer::Reply::drop());
        ApiBase base = api();
        auto outcome = start(base.get(base.uri(QStringLiteral("/api/drop"))));
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->failedWith<NetworkError>(), qPrintable(outcome->errorMessage()));
    }

    // The error column holds the start of the message, so details may follow it. The 500 row
    // carries a valid empty list, which leaves the status as the sole reason to fail.
    void decodeListChecksShapeAndStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        QTest::newRow("list") << 200 << QByteArray(R"([{"name":"a"},{"name":"b"}])")
                              << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QString();
        QTest::newRow("empty") << 200 << QByteArray("[]") << QStringList() << QString();
        QTest::newRow("object, not list") << 200 << QByteArray(R"({"name":"a"})") << QStringList()
                                          << QStringLiteral("Expected a JSON list");
        // One bad element fails the whole list; the good item before it is not returned.
        QTest::newRow("element not object") << 200 << QByteArray(R"([{"name":"a"}, 3])") << QStringList()
                                            << QStringLiteral("Expected a JSON object in the list");
        QTest::newRow("broken json") << 200 << QByteArray("[{") << QStringList() << QStringLiteral("Invalid JSON");
        QTest::newRow("failure status") << 500 << QByteArray("[]") << QStringList() << QStringLiteral("HTTP 500");
    }
    void decodeListChecksShapeAndStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        HttpResponse response;
        response.status = status;
        response.body = body;
        try {
            const auto items = ApiBase::decodeList(response, &Named::fromJson);
            QVERIFY(error.isEmpty());
            QStringList got;
            for (const auto &item : items)
                got << item.name;
            QCOMPARE(got, names);
        } catch (const AppError &e) {
            // The isEmpty test is needed because any string starts with an empty one: without it,
            // a row that should succeed would pass on an unexpected exception.
            QVERIFY2(!error.isEmpty() && e.message().startsWith(error), qPrintable(e.message()));
        }
    }
};

// Runs the tests under a QCoreApplication, which gives the sockets an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestApiBase)
#include "tst_api_base.moc"
