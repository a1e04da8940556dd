/*
 * Tests the client for the account service over real HTTP against a scripted local peer. A test
 * first sets the peer's answer for a method and path, then makes the call, then inspects the
 * decoded result, the error or the requests the peer recorded. Failures are told apart by type:
 * HttpError for a refused request, FormatError for a success answer that cannot be decoded,
 * NetworkError for a lost connection. The scheduler is virtual, so a timer set by the client would
 * show up there.
 */
#include "account/account_providers.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "scripted_http_peer.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

class TestSyncApi : public QObject
{
    Q_OBJECT

    std::shared_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<Registry> m_registry;

    // Gives the one client the registry holds, so a bearer token set through one call is still
    // there at the next.
    SyncApi &api() { return *m_registry->read(syncApiProvider); }

    // Runs a call and gives the message it failed with ("" when it did not fail).
    template<typename T>
    static QString failureOf(QCoro::Task<T> task)
    {
        // Only AppError is turned into text; an exception of another kind passes on and fails the
        // test.
        try {
            await(std::move(task));
        } catch (const AppError &error) {
            return error.message();
        }
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        m_scheduler = std::make_shared<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        // The peer must be running before its address is taken for the registry below. A failure
        // here makes QTest skip the test function.
        QVERIFY(m_peer->start());
        m_registry = std::make_unique<Registry>(std::vector<Override>{
            schedulerProvider.overrideWithValue(m_scheduler),
            serviceBaseUrlProvider.overrideWithValue(m_peer->baseUrl()),
        });
    }
    void cleanup()
    {
        // The client goes before the peer it talks to.
        m_registry.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    // Registering sends the body "{}" although it has nothing to say, whereas a POST made without
    // a document sends no body at all.
    void requestsCarryTheirMethodHeadersAndBody_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("token"); // null: none set
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("register with token") << "register" << "tok-1" << QByteArray("POST") << "/api/register-oidc" << QByteArray("{}");
        QTest::newRow("register without token") << "register" << QString() << QByteArray("POST") << "/api/register-oidc" << QByteArray("{}");
        QTest::newRow("delete account") << "delete" << "tok-2" << QByteArray("DELETE") << "/api/account" << QByteArray();
        QTest::newRow("get") << "get" << "tok-3" << QByteArray("GET") << "/api/account" << QByteArray();
        QTest::newRow("post without body") << "post" << QString() << QByteArray("POST") << "/api/account" << QByteArray();
    }
    void requestsCarryTheirMethodHeadersAndBody()
    {
        QFETCH(QString, call);
        QFETCH(QString, token);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // One answer serves all rows: registering needs the user_id, the other calls do not look
        // at it. The route is bound to the expected method and path.
        m_peer->route(method, path, Peer::Reply::json(200, R"({"user_id":"u1"})"));
        // Tests for null rather than empty, because a null string in the table stands for "no
        // token set".
        if (!token.isNull())
            api().setBearerToken(token);
        if (call == QLatin1String("register"))
            await(api().registerOidc());
        else if (call == QLatin1String("delete"))
            await(api().deleteAccount());
        else
            await(api().request(method, path));

        // Exactly one request means no retry and no extra round trip beforehand.
        QCOMPARE(m_peer->requests().size(), 1);
        const Peer::Request &request = m_peer->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, path.toUtf8());
        QCOMPARE(request.body, body);
        QCOMPARE(request.headers.value("Accept"), std::optional<QByteArray>("application/json"));
        // Content-Type is expected on GET and DELETE as well, even though they carry no body here.
        QCOMPARE(request.headers.value("Content-Type"), std::optional<QByteArray>("application/json"));
        // The token "tok-1" must give "Bearer tok-1". Without a token the header has to be absent,
        // which an empty optional expresses.
        QCOMPARE(request.headers.value("Authorization"),
                 token.isNull() ? std::optional<QByteArray>() : std::optional<QByteArray>("Bearer " + token.toUtf8()));
    }

    void removedBearerTokenIsNotSent()
    {
        m_peer->route("DELETE", QStringLiteral("/api/account"), Peer::Reply::json(200, "{}"));
        api().setBearerToken(QStringLiteral("tok"));
        api().removeBearerToken();
        await(api().deleteAccount());
        // Removal must drop the whole header, not leave one with an empty token.
        QVERIFY(!m_peer->requests().first().headers.contains("Authorization"));
    }

    // Both 200 and 201 count as success. A username that is missing and one that is null decode to
    // the same empty optional.
    void successfulAnswersAreDecoded_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("username"); // null: absent
        QTest::newRow("created") << 201 << QByteArray(R"({"user_id":"u1","username":"ann"})") << "u1" << "ann";
        QTest::newRow("no username") << 200 << QByteArray(R"({"user_id":"u2"})") << "u2" << QString();
        QTest::newRow("null username") << 200 << QByteArray(R"({"user_id":"u3","username":null})") << "u3" << QString();
    }
    void successfulAnswersAreDecoded()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, userId);
        QFETCH(QString, username);
        m_peer->route("POST", QStringLiteral("/api/register-oidc"), Peer::Reply::json(status, body));
        const RegisterResponse response = await(api().registerOidc());
        QCOMPARE(response.userId, userId);
        QCOMPARE(response.username, username.isNull() ? std::optional<QString>() : std::optional<QString>(username));
    }

    // The last row wraps a valid object in a list: the decoder must refuse it and not reach
    // inside.
    void malformedSuccessFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>ok</html>");
        QTest::newRow("no user id") << QByteArray(R"({"username":"ann"})");
        QTest::newRow("numeric user id") << QByteArray(R"({"user_id":7})");
        QTest::newRow("a list") << QByteArray(R"([{"user_id":"u1"}])");
    }
    void malformedSuccessFails()
    {
        QFETCH(QByteArray, body);
        // The body goes out as raw bytes but is labelled as JSON, so the failure comes from the
        // content and not from the declared type.
        m_peer->route("POST", QStringLiteral("/api/register-oidc"), Peer::Reply::text(201, body, "application/json"));
        QVERIFY_THROWS_EXCEPTION(FormatError, await(api().registerOidc()));
    }

    void deletionAcceptsAnAnswerWithoutBody()
    {
        m_peer->route("DELETE", QStringLiteral("/api/account"), Peer::Reply::text(204, QByteArray()));
        // An empty body is not valid JSON, so returning without an error shows that deletion does
        // not insist on decoding the answer.
        await(api().deleteAccount());
        QCOMPARE(m_peer->requests().size(), 1);
    }

    // The rule behind the rows: a text "message" wins, and a missing or null one gives way to a
    // text "error". A value of another type ends the search with "HTTP" and the status, so
    // {"message":42,"error":"e"} with 422 gives "HTTP 422" and not "e".
    void failuresCarryTheServiceMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("message text") << 400 << QByteArray(R"({"message":"Token audience mismatch"})") << "Token audience mismatch";
        QTest::newRow("error text") << 409 << QByteArray(R"({"user_id":"u1","error":"409: user already registered"})")
                                    << "409: user already registered";
        QTest::newRow("message wins over error") << 500 << QByteArray(R"({"message":"m","error":"e"})") << "m";
        QTest::newRow("null message falls to error") << 403 << QByteArray(R"({"message":null,"error":"forbidden"})")
                                                     << "forbidden";
        QTest::newRow("numeric message") << 422 << QByteArray(R"({"message":42,"error":"e"})") << "HTTP 422";
        QTest::newRow("object error") << 400 << QByteArray(R"({"error":{"code":1}})") << "HTTP 400";
        QTest::newRow("neither") << 401 << QByteArray(R"({"detail":"x"})") << "HTTP 401";
        QTest::newRow("not JSON") << 503 << QByteArray("Service Unavailable") << "HTTP 503";
        QTest::newRow("JSON list") << 404 << QByteArray(R"(["message"])") << "HTTP 404";
        QTest::newRow("empty") << 502 << QByteArray() << "HTTP 502";
        // A status below 400 can fail too: 304 is not a success, and the client reports it like
        // any other refusal.
        QTest::newRow("redirect status") << 304 << QByteArray() << "HTTP 304";
    }
    void failuresCarryTheServiceMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_peer->route("POST", QStringLiteral("/api/register-oidc"), Peer::Reply::text(status, body, "application/json"));
        try {
            await(api().registerOidc());
            QFAIL("a refused request must fail");
        } catch (const HttpError &error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.status(), status);
        }
    }

    void otherMethodsAreRefusedBeforeSending_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("PATCH") << QByteArray("PATCH");
        QTest::newRow("PUT") << QByteArray("PUT");
        // Method names are matched by exact case, so "get" is refused although "GET" is supported.
        QTest::newRow("lower-case get") << QByteArray("get");
    }
    void otherMethodsAreRefusedBeforeSending()
    {
        QFETCH(QByteArray, method);
        const QString failure = failureOf(api().request(method, QStringLiteral("/api/account"), QJsonDocument(QJsonObject())));
        // The name appears as it was passed in: "get" gives "Unsupported method: get".
        QCOMPARE(failure, QStringLiteral("Unsupported method: ") + QString::fromLatin1(method));
        // Runs the event loop for a moment, so that a request sent by mistake would have time to
        // reach the peer. Checked at once, the empty list would prove little.
        QTest::qWait(50);
        QVERIFY(m_peer->requests().isEmpty());
    }

    void requestsHaveNoTimeLimit()
    {
        m_peer->route("POST", QStringLiteral("/api/register-oidc"), Peer::Reply::stall());
        auto registering = start(api().registerOidc());
        // Waits until the peer has the request, so the checks that follow concern a call that is
        // really waiting for its answer.
        QTRY_COMPARE(m_peer->requests().size(), 1);
        // No timer is pending, so no time limit was set on this scheduler. Advancing it by an hour
        // confirms that the call simply keeps waiting.
        QCOMPARE(m_scheduler->pendingCount(), 0);
        m_scheduler->advance(std::chrono::hours(1));
        QVERIFY(!registering->done);
        // A peer that goes away ends the wait with a network failure.
        m_peer->stop();
        QTRY_VERIFY(registering->done);
        QVERIFY(registering->failedWith<NetworkError>());
    }

    void oneClientForTheRun()
    {
        auto first = m_registry->read(syncApiProvider);
        first->setBearerToken(QStringLiteral("tok"));
        // Invalidating the address would normally rebuild what depends on it. The client must stay
        // the same object, since a new one would have lost the bearer token.
        m_registry->invalidate(serviceBaseUrlProvider);
        QCOMPARE(m_registry->read(syncApiProvider), first);
        QCOMPARE(first->baseUrl(), m_peer->baseUrl());
        QCOMPARE(first->bearerToken(), std::optional<QString>(QStringLiteral("tok")));
    }
};

QTEST_GUILESS_MAIN(TestSyncApi)
#include "tst_sync_api.moc"
