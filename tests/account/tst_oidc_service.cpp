/*
 * Runs the browser sign-in and the refresh grant of OidcService over real local sockets, with a
 * scripted provider, a browser double and a virtual clock around it. In a sign-in the service
 * opens an authorize URL in the double, which visits the service's loopback listener with a
 * callback built from that URL; the service then checks the state and posts the code to the
 * provider. The tests compare what each side saw: the opened URL, the token form, the page shown
 * and the final outcome. Token replies are routed before the flow starts, and the callback is set
 * before the double makes its visit. Timeouts pass only when a test advances the scheduler.
 */
#include "account/oidc_service.h"
#include "auth_fixture.h"
#include "scripted_http_peer.h"

#include <QCryptographicHash>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

const QString kClientId = QStringLiteral("271828182845904523");
// Compared byte for byte with what the browser receives, so any change to the page's wording must
// be made here too.
const QByteArray kSuccessPage = "<html><body><h2>Authentication successful</h2><p>You can close this tab and return to "
                                "Wavelorn.</p><script>window.close();</script></body></html>";

// Full decoding turns "%2B" into "+", but QUrlQuery leaves a literal "+" as it is. A missing item
// gives an empty string, so a comparison with a non-empty value also proves presence.
QString item(const QUrlQuery &query, const char *name)
{
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// Form encoding writes a space as "+", which QUrlQuery does not decode, so it is rewritten first.
// A real plus arrives as "%2B" and is not touched: "a+b%2Bc" reads as "a b+c".
QUrlQuery formOf(const Peer::Request &request)
{
    QByteArray body = request.body;
    body.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(body));
}

// The loopback callback a provider would redirect to, with the given query ("{state}" is the
// state the app sent).
std::function<QUrl(const QUrl &)> callbackWith(const QString &query)
{
    // The query is captured by value because the function is kept and called later, once the
    // authorize URL is known.
    return [query](const QUrl &authorize) {
        const QUrlQuery sent(authorize);
        // The redirect address carries the port the listener was given, so the callback is derived
        // from it and not from a fixed port.
        QUrl callback(item(sent, "redirect_uri"));
        // The listener accepts IPv4 only, while "localhost" may resolve to the IPv6 address first.
        callback.setHost(QStringLiteral("127.0.0.1"));
        QString q = query;
        q.replace(QLatin1String("{state}"), QString::fromLatin1(QUrl::toPercentEncoding(item(sent, "state"))));
        // Tolerant mode keeps escapes already present, so "%2B" in a test's query reaches the
        // listener as written. Decoded mode would escape the percent sign again.
        callback.setQuery(q, QUrl::TolerantMode);
        return callback;
    };
}

} // namespace

// Lets addColumn and QFETCH carry these types. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestOidcService : public QObject
{
    Q_OBJECT

    std::unique_ptr<Peer> m_peer;
    // Shared by the HTTP client and the service, so one advance() moves time for both.
    std::shared_ptr<VirtualScheduler> m_scheduler;
    std::shared_ptr<BrowserDouble> m_browser;
    std::unique_ptr<OidcService> m_service;

    void routeTokens(int status, const QByteArray &body)
    {
        m_peer->route("POST", QStringLiteral("/oauth/v2/token"), Peer::Reply::json(status, body));
    }
    QList<Peer::Request> tokenRequests() const { return m_peer->requestsTo(QStringLiteral("/oauth/v2/token")); }

    // The browser has been asked to open by the time this returns: several tests read the loopback
    // port on the next line, without turning the event loop.
    std::shared_ptr<Outcome<OidcTokens>> login()
    {
        auto outcome = start(m_service->login());
        return outcome;
    }
    // The port is taken from the opened URL, so the first check makes sure there is one to probe.
    void verifyListenerGone()
    {
        QVERIFY(!m_browser->opened.isEmpty());
        QVERIFY(!acceptsConnections(m_browser->loopbackPort()));
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_scheduler = std::make_shared<VirtualScheduler>();
        m_browser = std::make_shared<BrowserDouble>();
        // The client gets the scheduler object itself and not the shared pointer, so it does not
        // keep the scheduler alive.
        auto http = std::make_shared<QtHttpClient>(*m_scheduler);
        m_service = std::make_unique<OidcService>(
            OidcSettings{m_peer->baseUrl(), kClientId,
                         {QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"), QStringLiteral("offline_access")}},
            http, m_browser, m_scheduler);
    }
    // The service goes first because it uses all the others, and the scheduler last because the
    // HTTP client refers to it.
    void cleanup()
    {
        m_service.reset();
        m_browser.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    // expires_in is in seconds and the column in milliseconds, so 300 becomes 300'000. A field
    // missing from the answer stays an empty optional and gets no default.
    void signInExchangesTheCodeWithItsVerifier_data()
    {
        QTest::addColumn<QByteArray>("tokenBody");
        QTest::addColumn<std::optional<qint64>>("expiresInMs");
        QTest::addColumn<std::optional<QString>>("refreshToken");
        QTest::newRow("full answer") << QByteArray(R"({"access_token":"at-1","refresh_token":"rt-1","id_token":"x.y.z","expires_in":300,"token_type":"Bearer"})")
                                     << std::optional<qint64>(300'000) << std::optional<QString>(QStringLiteral("rt-1"));
        QTest::newRow("without expires_in") << QByteArray(R"({"access_token":"at-1","refresh_token":"rt-1"})")
                                            << std::optional<qint64>() << std::optional<QString>(QStringLiteral("rt-1"));
        QTest::newRow("without refresh_token") << QByteArray(R"({"access_token":"at-1","expires_in":60})")
                                               << std::optional<qint64>(60'000) << std::optional<QString>();
    }
    void signInExchangesTheCodeWithItsVerifier()
    {
        QFETCH(QByteArray, tokenBody);
        QFETCH(std::optional<qint64>, expiresInMs);
        QFETCH(std::optional<QString>, refreshToken);
        routeTokens(200, tokenBody);
        // The code holds an escaped plus to test both directions. It must be decoded to "the+code"
        // on arrival and escaped again in the token form; sent as a bare "+", it would be read
        // back as "the code".
        m_browser->callbackInstead = callbackWith(QStringLiteral("code=the%2Bcode&state={state}"));
        auto outcome = login();
        QTRY_VERIFY(outcome->done);
        QVERIFY2(!outcome->error, qPrintable(outcome->errorMessage()));

        // The authorize request.
        const QUrl authorize = m_browser->opened.constFirst();
        QCOMPARE(authorize.toString(QUrl::RemoveQuery), m_peer->baseUrl() + QStringLiteral("/oauth/v2/authorize"));
        const QUrlQuery sent(authorize);
        QCOMPARE(item(sent, "client_id"), kClientId);
        QCOMPARE(item(sent, "response_type"), QStringLiteral("code"));
        QCOMPARE(item(sent, "redirect_uri"), QStringLiteral("http://localhost:%1").arg(m_browser->loopbackPort()));
        QCOMPARE(item(sent, "scope"), QStringLiteral("openid profile email offline_access"));
        QCOMPARE(item(sent, "code_challenge_method"), QStringLiteral("S256"));
        const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]+$"));
        // 22 characters are 16 bytes in base64url without padding: 128 bits at 6 per character,
        // rounded up.
        QCOMPARE(item(sent, "state").size(), 22);
        QVERIFY(base64Url.match(item(sent, "state")).hasMatch());
        // A SHA-256 digest has 32 bytes, which make 43 characters once the trailing "=" is
        // dropped.
        QCOMPARE(item(sent, "code_challenge").size(), 43);

        // The exchange: the verifier is the one the challenge was made from.
        QCOMPARE(tokenRequests().size(), 1);
        const Peer::Request exchange = tokenRequests().constFirst();
        QCOMPARE(exchange.headers.value("Content-Type"), std::optional<QByteArray>("application/x-www-form-urlencoded"));
        const QUrlQuery form = formOf(exchange);
        QCOMPARE(item(form, "grant_type"), QStringLiteral("authorization_code"));
        QCOMPARE(item(form, "client_id"), kClientId);
        QCOMPARE(item(form, "code"), QStringLiteral("the+code"));
        // The provider compares this with the address from the authorize request, so both must be
        // the same text, port included.
        QCOMPARE(item(form, "redirect_uri"), item(sent, "redirect_uri"));
        const QString verifier = item(form, "code_verifier");
        QCOMPARE(verifier.size(), 43);
        QVERIFY(base64Url.match(verifier).hasMatch());
        // The hash is taken over the verifier's characters, not over the bytes they encode. This
        // is the same computation the provider makes to match the exchange with the authorize
        // request.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
                 item(sent, "code_challenge"));

        QCOMPARE(outcome->value->accessToken, QStringLiteral("at-1"));
        QCOMPARE(outcome->value->refreshToken, refreshToken);
        // The virtual clock has not moved since the exchange, so the expiry can be compared
        // exactly, without a tolerance.
        const std::optional<QDateTime> expiry =
            expiresInMs ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(m_scheduler->clock().nowMs() + *expiresInMs, Qt::UTC))
                        : std::nullopt;
        QCOMPARE(outcome->value->expiry, expiry);

        // The flow can finish before the browser has read its page to the end, so the visit is
        // awaited separately before the page is examined.
        QTRY_COMPARE(m_browser->visitsEnded, 1);
        QCOMPARE(m_browser->pages.size(), 1);
        QCOMPARE(m_browser->pages[0].status, 200);
        QCOMPARE(m_browser->pages[0].headers.value("Content-Type"), std::optional<QByteArray>("text/html"));
        QCOMPARE(m_browser->pages[0].body, kSuccessPage);
        verifyListenerGone();
    }

    // Both sign-ins use the same service object, one after the other, which also shows that a
    // finished flow leaves it ready for another. Entries 0 and 1 of the URLs and of the token
    // requests belong to the same attempts.
    void eachSignInHasItsOwnSecrets()
    {
        routeTokens(200, R"({"access_token":"a"})");
        m_browser->callbackInstead = callbackWith(QStringLiteral("code=c&state={state}"));
        for (int i = 0; i < 2; ++i) {
            auto outcome = login();
            QTRY_VERIFY(outcome->done);
            QVERIFY(!outcome->error);
        }
        const QUrlQuery first(m_browser->opened[0]), second(m_browser->opened[1]);
        QVERIFY(item(first, "state") != item(second, "state"));
        QVERIFY(item(first, "code_challenge") != item(second, "code_challenge"));
        QVERIFY(item(formOf(tokenRequests()[0]), "code_verifier") != item(formOf(tokenRequests()[1]), "code_verifier"));
    }

    // The page is what the user sees and the error is what the caller gets, and they differ on
    // purpose in these rows: the provider's error text appears on the page alone.
    void callbacksThatEndTheFlowWithoutTokens_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("page");
        const QByteArray failed = "<html><body><h2>Authentication failed</h2><p>";
        QTest::newRow("error and state") << QStringLiteral("error=access_denied&state={state}")
                                         << QStringLiteral("Authentication failed: no code received")
                                         << failed + "access_denied</p></body></html>";
        // The value decodes to "<script>alert(1)</script>&amp" and is then escaped once for HTML,
        // so its trailing "&amp" becomes "&amp;amp". Without the escaping, text from the callback
        // would run as script in the page.
        QTest::newRow("error text is escaped")
            << QStringLiteral("error=%3Cscript%3Ealert(1)%3C%2Fscript%3E%26amp&state={state}")
            << QStringLiteral("Authentication failed: no code received")
            << failed + "&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp</p></body></html>";
        // Here "+" stands for a space, so the listener must decode the callback query as form
        // data.
        QTest::newRow("form-encoded spaces") << QStringLiteral("error=invalid+request&state={state}")
                                             << QStringLiteral("Authentication failed: no code received")
                                             << failed + "invalid request</p></body></html>";
        // An error parameter that is present but empty still counts as a failure, and the page
        // falls back to a fixed text.
        QTest::newRow("empty error") << QStringLiteral("error=&state={state}") << QStringLiteral("Authentication failed: no code received")
                                     << failed + "Unknown error</p></body></html>";
        // Without a state the flow ends at once with the timeout message, although no time is
        // advanced.
        QTest::newRow("error without state") << QStringLiteral("error=server_error") << QStringLiteral("Authentication failed: timed out")
                                             << failed + "server_error</p></body></html>";
        // The page is chosen by the presence of a code, before the state is compared, so the
        // browser shows success while the caller gets the mismatch error.
        QTest::newRow("wrong state") << QStringLiteral("code=c&state=not-the-state")
                                     << QStringLiteral("Authentication failed: state mismatch") << kSuccessPage;
        QTest::newRow("code without state") << QStringLiteral("code=c") << QStringLiteral("Authentication failed: state mismatch")
                                            << kSuccessPage;
    }
    void callbacksThatEndTheFlowWithoutTokens()
    {
        QFETCH(QString, query);
        QFETCH(QString, error);
        QFETCH(QByteArray, page);
        // A good token answer is ready, so a code exchanged by mistake would end in success and
        // would be counted in the request check below.
        routeTokens(200, R"({"access_token":"a"})");
        m_browser->callbackInstead = callbackWith(query);
        auto outcome = login();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), error);
        QTRY_COMPARE(m_browser->visitsEnded, 1);
        QCOMPARE(m_browser->pages.constFirst().status, 200);
        QCOMPARE(m_browser->pages.constFirst().headers.value("Content-Type"), std::optional<QByteArray>("text/html"));
        QCOMPARE(m_browser->pages.constFirst().body, page);
        QCOMPARE(tokenRequests().size(), 0);
        verifyListenerGone();
    }

    // The double visits the stray paths before the callback, so pages 0 to 2 are the 404 answers
    // and page 3 is the callback's. Browsers ask for things like an icon unprompted, and that must
    // not use up the single callback.
    void strayRequestsGetNotFoundAndTheWaitGoesOn()
    {
        routeTokens(200, R"({"access_token":"a"})");
        m_browser->strayPaths = {QStringLiteral("/favicon.ico"), QStringLiteral("/"), QStringLiteral("/cb?state=x")};
        m_browser->callbackInstead = callbackWith(QStringLiteral("code=c&state={state}"));
        auto outcome = login();
        QTRY_VERIFY(outcome->done);
        QVERIFY2(!outcome->error, qPrintable(outcome->errorMessage()));
        QCOMPARE(m_browser->pages.size(), 4);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_browser->pages[i].status, 404);
            QCOMPARE(m_browser->pages[i].body, QByteArray("not found"));
        }
        QCOMPARE(m_browser->pages[3].body, kSuccessPage);
    }

    void theWaitEndsAfterFiveIdleMinutes()
    {
        // Keeps the double from visiting the callback, so that only the clock can end the wait.
        m_browser->hold = true;
        auto outcome = login();
        QVERIFY(!outcome->done);
        m_scheduler->advance(299s);
        QVERIFY(!outcome->done);
        // Any request restarts the five minutes.
        QUrl icon(QStringLiteral("http://127.0.0.1/favicon.ico"));
        icon.setPort(m_browser->loopbackPort());
        // The answer is awaited before time moves on, so the restart has happened by then. After
        // it, 299 s more make 598 s in total without a timeout, and one further second completes
        // 300 idle ones.
        QCOMPARE(await(m_browser->get(icon)).status, 404);
        m_scheduler->advance(299s);
        QVERIFY(!outcome->done);
        m_scheduler->advance(1s);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), QStringLiteral("Authentication failed: timed out"));
        verifyListenerGone();
    }

    void aBrowserThatCannotOpenEndsTheFlow()
    {
        m_browser->available = false;
        auto outcome = login();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), QStringLiteral("Could not open browser for authentication"));
        // The idle timeout must be cancelled as well, or it would fire later for a flow that is
        // already over.
        QCOMPARE(m_scheduler->pendingCount(), 0);
    }

    // The provider's answer is quoted in full, since its error code is what explains the refusal.
    // The listener must be gone on this path too.
    void aRefusedExchangeReportsTheBody()
    {
        routeTokens(400, R"({"error":"invalid_grant"})");
        m_browser->callbackInstead = callbackWith(QStringLiteral("code=c&state={state}"));
        auto outcome = login();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), QStringLiteral(R"(Token exchange failed: {"error":"invalid_grant"})"));
        verifyListenerGone();
    }

    void theListenerIsReachableOnlyOnTheIpv4Loopback()
    {
        m_browser->hold = true;
        auto outcome = login();
        const quint16 port = m_browser->loopbackPort();
        QVERIFY(acceptsConnections(port));
        QVERIFY(!acceptsConnections(port, QHostAddress::LocalHostIPv6));
        // Tries the machine's own outside addresses, which a listener bound to every interface
        // would answer on. A machine with no such address passes without a check here.
        for (const QHostAddress &address : QNetworkInterface::allAddresses())
            if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
                QVERIFY2(!acceptsConnections(port, address), qPrintable(address.toString()));
        // Ends the flow properly, so that the listener is closed within the test. The callback can
        // be set this late because the held visit happens only on release().
        m_browser->callbackInstead = callbackWith(QStringLiteral("error=access_denied&state={state}"));
        m_browser->release();
        QTRY_VERIFY(outcome->done);
        verifyListenerGone();
    }

    // The first input is a complete but malformed request. The second is 20008 bytes with no line
    // end, so waiting for the end of its headers would never finish and only a size limit can stop
    // it.
    void oversizedOrBrokenRequestsAreDropped()
    {
        m_browser->hold = true;
        auto outcome = login();
        const quint16 port = m_browser->loopbackPort();
        for (const QByteArray &bytes : {QByteArray("NONSENSE\r\n\r\n"), QByteArray("GET /?x=") + QByteArray(20000, 'a')}) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            // The system completes the connection itself, so this blocking wait succeeds although
            // the listener's thread is busy here.
            QVERIFY(socket.waitForConnected(2000));
            socket.write(bytes);
            // The listener runs on this thread: wait with the event loop turning.
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
            // A dropped request gets no bytes at all, unlike a well-formed stray one, which gets a
            // 404.
            QVERIFY(socket.readAll().isEmpty());
        }
        // Bad input costs only its own connection: the sign-in goes on waiting and still takes the
        // callback below.
        QVERIFY(!outcome->done);
        m_browser->callbackInstead = callbackWith(QStringLiteral("error=access_denied&state={state}"));
        m_browser->release();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), QStringLiteral("Authentication failed: no code received"));
    }

    // In the "kept" row the provider sends no new refresh token, so the result carries the rt-1
    // that was passed in and the caller can store the result as it is. The last row shows that
    // status 200 alone is not enough.
    void refreshGrant_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<QString>("error");
        QTest::newRow("rotated") << 200 << QByteArray(R"({"access_token":"at-2","refresh_token":"rt-2","expires_in":60})")
                                 << QStringLiteral("rt-2") << QString();
        QTest::newRow("kept") << 200 << QByteArray(R"({"access_token":"at-2","expires_in":60})") << QStringLiteral("rt-1") << QString();
        QTest::newRow("refused") << 400 << QByteArray(R"({"error":"invalid_grant"})") << QString()
                                 << QStringLiteral(R"(Token refresh failed: {"error":"invalid_grant"})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QString() << QStringLiteral("The token response is not a JSON object");
    }
    void refreshGrant()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, refreshToken);
        QFETCH(QString, error);
        routeTokens(status, body);
        auto outcome = start(m_service->refresh(QStringLiteral("rt-1")));
        QTRY_VERIFY(outcome->done);
        // The form is checked in the failing rows as well, because the request goes out whatever
        // the answer will be.
        const QUrlQuery form = formOf(tokenRequests().constFirst());
        QCOMPARE(item(form, "grant_type"), QStringLiteral("refresh_token"));
        QCOMPARE(item(form, "client_id"), kClientId);
        QCOMPARE(item(form, "refresh_token"), QStringLiteral("rt-1"));
        QCOMPARE(tokenRequests().constFirst().headers.value("Content-Type"),
                 std::optional<QByteArray>("application/x-www-form-urlencoded"));
        QCOMPARE(outcome->errorMessage(), error);
        // A failed outcome has no value to read.
        if (error.isEmpty()) {
            QCOMPARE(outcome->value->accessToken, QStringLiteral("at-2"));
            QCOMPARE(outcome->value->refreshToken, std::optional<QString>(refreshToken));
        }
    }

    // A null refresh token is treated like a missing one. The lifetime must be a JSON number that
    // is whole and within range: text, 1.5 and 1e300 reject the entire answer, even though its
    // access token is usable.
    void tokenResponseDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::newRow("null refresh token") << QByteArray(R"({"access_token":"a","refresh_token":null})") << true;
        QTest::newRow("no access token") << QByteArray(R"({"refresh_token":"r"})") << false;
        QTest::newRow("empty access token") << QByteArray(R"({"access_token":""})") << false;
        QTest::newRow("numeric access token") << QByteArray(R"({"access_token":5})") << false;
        QTest::newRow("expires_in as text") << QByteArray(R"({"access_token":"a","expires_in":"60"})") << false;
        QTest::newRow("expires_in fractional") << QByteArray(R"({"access_token":"a","expires_in":1.5})") << false;
        QTest::newRow("expires_in enormous") << QByteArray(R"({"access_token":"a","expires_in":1e300})") << false;
        QTest::newRow("array") << QByteArray(R"([])") << false;
    }
    // Only a FormatError counts as a rejection; another exception type is not caught. The search
    // for the token includes its quotation marks, since a bare letter a would also match ordinary
    // words in the message.
    void tokenResponseDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        VirtualClock clock;
        try {
            const OidcTokens tokens = OidcTokens::fromTokenResponse(body, clock);
            QVERIFY(valid);
            QCOMPARE(tokens.refreshToken, std::optional<QString>());
        } catch (const FormatError &e) {
            QVERIFY2(!valid, e.what());
            // Failures never quote the body: it may hold a token.
            QVERIFY(!e.message().contains(QLatin1String("\"a\"")));
        }
    }
};

QTEST_GUILESS_MAIN(TestOidcService)
#include "tst_oidc_service.moc"
