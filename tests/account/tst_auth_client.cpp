// The authenticated client against a scripted service and identity provider, in virtual time.
#include "account/auth_client.h"
#include "api/multipart_body.h"
#include "auth_fixture.h"
#include "catalogue/radio_providers.h"
#include "multipart_reader.h"
#include "scripted_http_peer.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// Used with status 400. The client's warning quotes this text, so the expected message has to
// match it.
const QByteArray kRefused = R"({"error":"invalid_grant"})";

// Answers 200 to the new token and 401 to anything else.
Peer::Reply acceptNewToken(const Peer::Request &request)
{
    // A request without the header yields an empty optional, which is unequal to the token and so
    // gets the 401 as well.
    if (request.headers.value("Authorization") == std::optional<QByteArray>("Bearer new-at"))
        return Peer::Reply::json(200, R"({"ok":true})");
    return Peer::Reply::json(401, R"({"error":"token expired"})");
}

// Reads a form body as if it were a URL query, since both use the same key=value pairs joined by
// "&".
QString formItem(const Peer::Request &request, const char *name)
{
    return QUrlQuery(QString::fromLatin1(request.body)).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

} // namespace

// One local peer plays both the service and the identity provider and records what it receives, so
// grants() and calls() count the requests of a test. Time limits run on the virtual scheduler, but
// the HTTP traffic is real. Tests therefore wait with QTRY_ macros until a request has arrived
// before they move the clock.
class TestAuthClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<AuthFixture> m_fixture;

    AuthFixture &f() { return *m_fixture; }
    // Counts each request for a token, also those that are refused or never answered.
    QList<Peer::Request> grants() const { return m_peer->requestsTo(QStringLiteral("/oauth/v2/token")); }
    QList<Peer::Request> calls(const QString &path = QStringLiteral("/api/thing")) const { return m_peer->requestsTo(path); }

    HttpRequest request(const QByteArray &method = "GET", const QString &path = QStringLiteral("/api/thing"))
    {
        HttpRequest r;
        r.method = method;
        r.url = m_peer->url(path);
        return r;
    }
    HttpResponse send(HttpRequest r) { return await(f().authClient()->send(std::move(r))); }

    // The store does not save tokens, so the refresh token is put into secure storage separately.
    // Without an expiry the client cannot foresee a refusal and has to learn of it from a 401.
    void signIn(std::optional<QDateTime> expiry = std::nullopt)
    {
        f().store().setOidcTokens(QStringLiteral("old-at"), expiry, QStringLiteral("rt-1"));
        auto credentials = f().registry->read(sessionCredentialsProvider);
        await(credentials->storeRefreshToken(QStringLiteral("rt-1")));
    }
    void grantWith(int status, const QByteArray &body)
    {
        // A later call replaces the answer, which lets a test go from a refused grant to a
        // successful one.
        m_peer->route("POST", QStringLiteral("/oauth/v2/token"), Peer::Reply::json(status, body));
    }
    // A PUT of a file of that many random bytes, as a multipart body read from disk.
    HttpRequest upload(const QTemporaryDir &dir, qsizetype size, QByteArray *content)
    {
        *content = QByteArray(size, Qt::Uninitialized);
        // A fixed seed gives the same bytes in each run.
        QRandomGenerator generator(7);
        for (char &byte : *content)
            byte = char(generator.bounded(256));
        QFile file(dir.filePath(QStringLiteral("take.mp3")));
        if (!file.open(QIODevice::WriteOnly) || file.write(*content) != size)
            qFatal("cannot write the upload");
        // Closed before the body is built, so that all the bytes are on disk when the file is
        // read.
        file.close();
        MultipartBody body;
        // The field comes first and the file second, so tests find the audio as the part with
        // index 1.
        body.addField(QStringLiteral("metadata"), "{}");
        body.addFile(QStringLiteral("audio"), QStringLiteral("take.mp3"), "application/octet-stream", file.fileName());
        HttpRequest r = request("PUT");
        body.applyTo(r);
        return r;
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        // The empty method stands for any, as the tests send GET, POST, PUT and PATCH to this
        // path.
        m_peer->route("", QStringLiteral("/api/thing"), acceptNewToken);
        m_fixture = std::make_unique<AuthFixture>();
        f().build(m_peer->baseUrl(), m_peer->baseUrl());
    }
    void cleanup()
    {
        // The fixture's clients go before the peer they talk to.
        m_fixture.reset();
        m_peer.reset();
    }

    void concurrentRefusalsShareOneRefreshAndAreEachReplayed()
    {
        signIn();
        // The peer hands over the writer of the token answer, so the test can hold the grant open
        // until all five requests wait for it.
        QPointer<ResponseWriter> grant;
        m_peer->route("POST", QStringLiteral("/oauth/v2/token"), Peer::Reply::streamed([&grant](ResponseWriter *w) { grant = w; }));
        int refreshes = 0;
        auto auth = f().registry->read(authServiceProvider);
        // Built by hand instead of taken from the fixture, so that the refresh callback can count
        // how often the client asks.
        AuthClient client(
            std::make_shared<QtHttpClient>(*f().scheduler), *f().scheduler,
            [this]() { return f().state().accessToken; },
            [&refreshes, auth]() {
                ++refreshes;
                return auth->refreshAccessToken();
            },
            [this]() { f().setSessionExpired(true); });

        QList<std::shared_ptr<Outcome<HttpResponse>>> outcomes;
        for (int i = 0; i < 5; ++i)
            outcomes << start(client.send(request()));
        // All five refused and waiting for the one grant.
        QTRY_COMPARE(refreshes, 5);
        QTRY_VERIFY(grant);
        // The client asks once for each refusal, five times in all; the auth service joins these
        // into a single grant.
        QCOMPARE(grants().size(), 1);
        const QByteArray body = R"({"access_token":"new-at","refresh_token":"rt-2","expires_in":300})";
        grant->writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(body.size())}});
        grant->write(body);
        grant->close();

        for (const auto &outcome : std::as_const(outcomes)) {
            QTRY_VERIFY(outcome->done);
            QVERIFY2(!outcome->error, qPrintable(outcome->errorMessage()));
            QCOMPARE(outcome->value->status, 200);
        }
        QCOMPARE(grants().size(), 1);
        // Five refused requests and five replays.
        QCOMPARE(calls().size(), 10);
        // No replay can start before the grant is answered, so the first five carry the old token
        // and the last five the new one.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(calls()[i].headers.value("Authorization"), std::optional<QByteArray>(i < 5 ? "Bearer old-at" : "Bearer new-at"));
        QCOMPARE(f().state().accessToken, std::optional<QString>(QStringLiteral("new-at")));
        QCOMPARE(f().storedRefreshToken(), std::optional<QString>(QStringLiteral("rt-2")));
        QVERIFY(!f().sessionExpired());
    }

    void aFailedRefreshHoldsRequestDrivenRefreshesBackForThirtySeconds()
    {
        signIn();
        grantWith(400, kRefused);
        QTest::ignoreMessage(QtWarningMsg, R"(OIDC token refresh failed: Token refresh failed: {"error":"invalid_grant"})");
        // A failed refresh is no error to the caller: it gets the service's own 401.
        QCOMPARE(send(request()).status, 401);
        QCOMPARE(grants().size(), 1);
        QVERIFY(f().sessionExpired());
        // The stored refresh token stays for a later attempt.
        QCOMPARE(f().storedRefreshToken(), std::optional<QString>(QStringLiteral("rt-1")));

        // Cleared by hand, so the later check proves that the held-back refusal sets it again.
        f().setSessionExpired(false);
        f().scheduler->advance(29s);
        QCOMPARE(send(request()).status, 401);
        // Still one: at 29 s the refusal does not reach the provider.
        QCOMPARE(grants().size(), 1);
        QVERIFY(f().sessionExpired());

        // Thirty seconds on, the next refusal asks the provider again, and a success clears it all.
        f().scheduler->advance(1s);
        grantWith(200, R"({"access_token":"new-at","expires_in":300})");
        QCOMPARE(send(request()).status, 200);
        QCOMPARE(grants().size(), 2);
        QVERIFY(!f().sessionExpired());
    }

    // A stalled identity provider: the shared refresh fails after 15 s, and whoever waits for it
    // goes on as after any failed refresh.
    void aStalledRefreshFailsAfterFifteenSeconds()
    {
        signIn();
        m_peer->route("POST", QStringLiteral("/oauth/v2/token"), Peer::Reply::stall());
        auto outcome = start(f().authClient()->send(request()));
        // The clock may move only once the request for a token is under way, or the 15 s limit
        // might not be running yet.
        QTRY_COMPARE(grants().size(), 1);
        f().scheduler->advance(14s);
        // Gives the event loop a moment, so that a refresh ending too early would show.
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        QTest::ignoreMessage(QtWarningMsg, "OIDC token refresh failed: The identity provider did not answer in time");
        f().scheduler->advance(1s);
        QTRY_VERIFY(outcome->done);
        // The caller sees the refusal it already had, not the provider's timeout.
        QVERIFY2(!outcome->error, qPrintable(outcome->errorMessage()));
        QCOMPARE(outcome->value->status, 401);
        QVERIFY(f().sessionExpired());
        // A new caller does not join the hung attempt: within 30 s it is told at once.
        auto again = start(f().registry->read(authServiceProvider)->refreshAccessToken());
        QTRY_VERIFY(again->done);
        // Finished with no token, and without raising an error.
        QCOMPARE(*again->value, std::optional<QString>());
        QCOMPARE(grants().size(), 1);
    }

    // The caller's time limit covers the refusal, the refresh and the replay together.
    void aRefusedRequestKeepsItsOwnTimeLimitThroughRefreshAndReplay_data()
    {
        QTest::addColumn<bool>("stallGrant");
        QTest::newRow("refresh stalls") << true;
        QTest::newRow("replay stalls") << false;
    }
    void aRefusedRequestKeepsItsOwnTimeLimitThroughRefreshAndReplay()
    {
        QFETCH(bool, stallGrant);
        signIn();
        if (stallGrant) {
            m_peer->route("POST", QStringLiteral("/oauth/v2/token"), Peer::Reply::stall());
        } else {
            grantWith(200, R"({"access_token":"new-at","expires_in":300})");
            // Refuses the old token as before but never answers the new one, so the request hangs
            // in its replay.
            m_peer->route("", QStringLiteral("/api/thing"), [](const Peer::Request &r) {
                return r.headers.value("Authorization") == std::optional<QByteArray>("Bearer new-at")
                           ? Peer::Reply::stall()
                           : Peer::Reply::json(401, R"({"error":"token expired"})");
            });
        }
        HttpRequest limited = request();
        // Shorter than the 15 s limit of the refresh, so the caller's own limit has to be the one
        // that ends the wait.
        limited.timeLimit = 10s;
        auto outcome = start(f().authClient()->send(limited));
        // Waits for the step that stalls: the one grant, or the second call to the service, which
        // is the replay after the refusal.
        QTRY_COMPARE(stallGrant ? grants().size() : calls().size(), 1 + (stallGrant ? 0 : 1));
        f().scheduler->advance(9s);
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        // The tenth second since the request was sent. A limit begun again for the refresh or the
        // replay would not have ended yet.
        f().scheduler->advance(1s);
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->error);
        QVERIFY2(outcome->errorMessage().contains(QStringLiteral("timed out")), qPrintable(outcome->errorMessage()));
    }

    void anUploadThatCannotBeResentIsNotReplayed()
    {
        signIn();
        grantWith(200, R"({"access_token":"new-at","refresh_token":"rt-2","expires_in":300})");
        HttpRequest upload = request("POST");
        upload.headers.set("Content-Type", "multipart/form-data; boundary=b");
        upload.body = "--b\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nRIFF....\r\n--b--\r\n";
        // Says that the body cannot be produced a second time, so the client has to hand back the
        // 401.
        upload.replayable = false;
        const HttpResponse response = send(upload);
        QCOMPARE(response.status, 401);
        QCOMPARE(response.body, QByteArray(R"({"error":"token expired"})"));
        // The refresh takes place all the same, so the next request can use the new token, and the
        // session does not count as expired.
        QCOMPARE(grants().size(), 1);
        QCOMPARE(calls().size(), 1);
        QVERIFY(!f().sessionExpired());
        QCOMPARE(f().state().accessToken, std::optional<QString>(QStringLiteral("new-at")));
    }

    // A streamed body is made again from its source: the file is read a second time, whole.
    void aRefusedUploadIsSentAgainFromItsSource_data()
    {
        QTest::addColumn<bool>("replayable");
        QTest::newRow("from its file") << true;
        QTest::newRow("one-shot") << false;
    }
    void aRefusedUploadIsSentAgainFromItsSource()
    {
        QFETCH(bool, replayable);
        signIn();
        grantWith(200, R"({"access_token":"new-at","expires_in":300})");
        // Must live until the last send, since the replay reads the file again and the folder is
        // deleted with this object.
        QTemporaryDir dir;
        QByteArray content;
        HttpRequest put = upload(dir, 600 * 1024, &content);
        put.replayable = replayable;
        QCOMPARE(send(put).status, replayable ? 200 : 401);

        const QList<Peer::Request> sent = calls();
        QCOMPARE(sent.size(), replayable ? 2 : 1);
        QCOMPARE(grants().size(), 1);
        for (int i = 0; i < sent.size(); ++i) {
            const QByteArray bearer = i == 0 ? "Bearer old-at" : "Bearer new-at";
            QCOMPARE(sent[i].headers.value("Authorization"), std::optional<QByteArray>(bearer));
            // A request without a known length gives -1 and fails here.
            QCOMPARE(sent[i].body.size(), put.bodyLength.value_or(-1));
            const auto parts = readMultipart(sent[i].headers, sent[i].body);
            QVERIFY(parts && parts->size() == 2);
            QVERIFY(parts->at(1).data == content);
        }
        // Equality of the whole bodies also means that the replay used the same multipart
        // boundary.
        if (replayable)
            QVERIFY(sent[0].body == sent[1].body);
    }

    // A refusal would cost the whole upload: a token about to expire is renewed before it.
    void aTokenAboutToExpireIsRefreshedBeforeAnUpload_data()
    {
        QTest::addColumn<int>("expiresInS");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QByteArray>("sentWith");
        QTest::newRow("expires in 30 s") << 30 << true << QByteArray("Bearer new-at");
        // This row and the one with 61 s enclose the limit of one minute: at 59 s the token is
        // renewed first, at 61 s it is used as it is.
        QTest::newRow("expires in 59 s") << 59 << true << QByteArray("Bearer new-at");
        QTest::newRow("expired already") << -10 << true << QByteArray("Bearer new-at");
        QTest::newRow("expires in 61 s") << 61 << true << QByteArray("Bearer old-at");
        // A body in memory is cheap to send again, so even a token with 30 s left is tried first.
        QTest::newRow("a body in memory waits for a refusal") << 30 << false << QByteArray("Bearer old-at");
    }
    void aTokenAboutToExpireIsRefreshedBeforeAnUpload()
    {
        QFETCH(int, expiresInS);
        QFETCH(bool, streamed);
        QFETCH(QByteArray, sentWith);
        signIn(f().scheduler->clock().now().addSecs(expiresInS));
        grantWith(200, R"({"access_token":"new-at","expires_in":300})");
        // Accepts any token, so no refusal can trigger a refresh and a grant can only come from
        // the check before the upload.
        m_peer->route("", QStringLiteral("/api/thing"), Peer::Reply::json(200, "{}"));
        QTemporaryDir dir;
        QByteArray content;
        HttpRequest put = upload(dir, 1000, &content);
        // Turns the same request into one with its body in memory.
        if (!streamed) {
            put.bodySource = {};
            put.body = content;
        }
        QCOMPARE(send(put).status, 200);
        QCOMPARE(calls().size(), 1);
        QCOMPARE(calls().constFirst().headers.value("Authorization"), std::optional<QByteArray>(sentWith));
        QCOMPARE(grants().size(), sentWith == "Bearer new-at" ? 1 : 0);
    }

    void theReplayIsTheSameRequestWithTheNewToken()
    {
        signIn();
        grantWith(200, R"({"access_token":"new-at","expires_in":300})");
        HttpRequest post = request("PATCH");
        // The client's token must replace this one, in the first attempt as well as in the replay.
        post.headers.set("Authorization", "Bearer from-the-caller");
        post.headers.set("X-Trace", "42");
        post.headers.set("Content-Type", "application/json");
        post.body = R"({"name":"x"})";
        QCOMPARE(send(post).status, 200);
        const QList<Peer::Request> sentRequests = calls();
        QCOMPARE(sentRequests.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const Peer::Request &sent = sentRequests[i];
            QCOMPARE(sent.method, QByteArray("PATCH"));
            QCOMPARE(sent.body, QByteArray(R"({"name":"x"})"));
            QCOMPARE(sent.headers.value("X-Trace"), std::optional<QByteArray>("42"));
            QCOMPARE(sent.headers.value("Authorization"), std::optional<QByteArray>(i == 0 ? "Bearer old-at" : "Bearer new-at"));
        }
    }

    void aReplayRefusedAgainIsReturnedWithoutASecondRefresh()
    {
        signIn();
        // The service does not accept this token either, so the replay ends in a second 401.
        grantWith(200, R"({"access_token":"still-refused","expires_in":300})");
        QCOMPARE(send(request()).status, 401);
        QCOMPARE(grants().size(), 1);
        // The first attempt and one replay. Another refresh after the second refusal could go on
        // without end.
        QCOMPARE(calls().size(), 2);
        QVERIFY(!f().sessionExpired());
    }

    void aRefreshWithoutARefreshTokenKeepsTheOldOne()
    {
        signIn();
        // Set beforehand, so the last check shows that a successful refresh clears it.
        f().setSessionExpired(true);
        grantWith(200, R"({"access_token":"new-at","expires_in":300})");
        QCOMPARE(send(request()).status, 200);
        QCOMPARE(formItem(grants().constFirst(), "grant_type"), QStringLiteral("refresh_token"));
        QCOMPARE(formItem(grants().constFirst(), "refresh_token"), QStringLiteral("rt-1"));
        const VaultlineState state = f().state();
        QCOMPARE(state.accessToken, std::optional<QString>(QStringLiteral("new-at")));
        QCOMPARE(state.refreshToken, std::optional<QString>(QStringLiteral("rt-1")));
        // The clock has not moved since the grant, so the 300 s can be compared exactly.
        QCOMPARE(state.tokenExpiry, std::optional<QDateTime>(f().scheduler->clock().now().addSecs(300)));
        QCOMPARE(f().storedRefreshToken(), std::optional<QString>(QStringLiteral("rt-1")));
        QCOMPARE(f().syncApi()->bearerToken(), std::optional<QString>(QStringLiteral("new-at")));
        QVERIFY(!f().sessionExpired());
    }

    void signedOutRequestsCarryNoTokenAndARefusalExpiresTheSession()
    {
        // A grant would succeed if it were asked for, so the count of zero below shows that none
        // was tried.
        grantWith(200, R"({"access_token":"new-at"})");
        QCOMPARE(send(request()).status, 401);
        QVERIFY(!calls().constFirst().headers.contains("Authorization"));
        QCOMPARE(grants().size(), 0);
        // The client did look for a saved refresh token before it gave the session up.
        QVERIFY(f().secure->calls.contains(QStringLiteral("read vaultline-refresh-token")));
        QVERIFY(f().sessionExpired());
    }

    void serviceClientsSendThroughTheAuthenticatedClient()
    {
        signIn();
        m_peer->route("GET", QStringLiteral("/api/radio/countries"), Peer::Reply::json(200, "[]"));
        const std::shared_ptr<HttpClient> client = f().authClient();
        QCOMPARE(f().registry->read(stationSearchTokenProvider), QStringLiteral("old-at"));
        await(f().registry->read(radioApiProvider)->countries());
        // Requests to the path add up during the test, so the last one belongs to the call just
        // made.
        QCOMPARE(calls(QStringLiteral("/api/radio/countries")).constLast().headers.value("Authorization"),
                 std::optional<QByteArray>("Bearer old-at"));

        // A new token needs no new client; signing out leaves requests without a token.
        f().store().setOidcTokens(QStringLiteral("newer-at"), std::nullopt, std::nullopt);
        await(f().registry->read(radioApiProvider)->countries());
        QCOMPARE(calls(QStringLiteral("/api/radio/countries")).constLast().headers.value("Authorization"),
                 std::optional<QByteArray>("Bearer newer-at"));
        QCOMPARE(f().registry->read(stationSearchTokenProvider), QStringLiteral("newer-at"));
        f().store().clearOidcTokens();
        await(f().registry->read(radioApiProvider)->countries());
        QVERIFY(!calls(QStringLiteral("/api/radio/countries")).constLast().headers.contains("Authorization"));
        QCOMPARE(f().registry->read(stationSearchTokenProvider), QString());
        // Still the same object after the token changed and was cleared: the client asks for the
        // token as it sends and needs no rebuilding.
        QVERIFY(f().authClient() == client);
    }
};

QTEST_GUILESS_MAIN(TestAuthClient)
#include "tst_auth_client.moc"
