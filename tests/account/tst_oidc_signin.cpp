// Sign-in against the local service's own identity provider, over real HTTP on 127.0.0.1: the
// browser double follows the provider's redirect to the app's loopback listener.
#include "auth_fixture.h"
#include "devservice/devservice_harness.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Gives the decoded value of one query parameter. A missing parameter comes back as an empty
// string rather than an error, so callers that need a value have to check for it.
QString item(const QUrl &url, const char *name)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// The authorize URL with one parameter replaced.
std::function<QUrl(QUrl)> withParameter(const QString &name, const QString &value)
{
    // The captures are copies because the function is stored in the browser double and runs later,
    // when the caller's temporary strings are gone. The old item is removed first, since
    // addQueryItem() appends and would leave two values under one name.
    return [name, value](QUrl url) {
        QUrlQuery query(url);
        query.removeAllQueryItems(name);
        query.addQueryItem(name, value);
        url.setQuery(query);
        return url;
    };
}

} // namespace

// One service process runs for the whole class, while the fixture is rebuilt for each test. Users
// registered on the service therefore outlast a test, but app state, preferences and secure
// storage do not.
class TestOidcSignIn : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<AuthFixture> m_fixture;

    AuthFixture &f() { return *m_fixture; }

    QString serviceUrl() const
    {
        QString url = m_service->url(QString()).toString();
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        return url;
    }

    // Checks that the state, the sync client and secure storage agree about one session. A failed
    // check returns from this helper but not from the calling test, which runs on although it is
    // already marked as failed.
    void verifySignedIn()
    {
        const VaultlineState state = f().state();
        QVERIFY(state.accessToken && !state.accessToken->isEmpty());
        QVERIFY(state.refreshToken && !state.refreshToken->isEmpty());
        // The expiry is measured against the fixture's scheduler clock, not the system time.
        QVERIFY(state.tokenExpiry && *state.tokenExpiry > f().scheduler->clock().now());
        QVERIFY(f().store().isOidcAuthenticated());
        QCOMPARE(f().syncApi()->bearerToken(), state.accessToken);
        QCOMPARE(f().storedRefreshToken(), state.refreshToken);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<DevService>(QStringList{QStringLiteral("--no-icecast"), QStringLiteral("--auto-approve")});
        QVERIFY(m_service->start());
    }
    void cleanupTestCase() { QCOMPARE(m_service->stop(), 0); }
    void init()
    {
        m_fixture = std::make_unique<AuthFixture>();
        f().build(serviceUrl(), serviceUrl());
    }
    void cleanup()
    {
        // Waits for the browser's visit to end before the fixture is destroyed, because the
        // sign-in can finish while the browser is still reading its last page. A browser on hold
        // is let through, as its visit may not end by itself. Without an opened page there is
        // nothing to wait for.
        if (m_fixture && !m_fixture->browser->opened.isEmpty())
            QTRY_VERIFY(m_fixture->browser->visitsEnded >= 1 || m_fixture->browser->hold);
        m_fixture.reset();
    }

    void signInStoresTheSessionAndKeepsSecretsOutOfTheLog()
    {
        // Capturing starts before the sign-in, so that the search for secrets at the end covers
        // the messages of the whole flow.
        LogCapture log;
        await(f().auth().loginOidc());
        verifySignedIn();
        QVERIFY(!f().auth().isLoginInProgress());
        // The first sign-in registers the user; later ones get 409, which leaves the user as it was.
        QCOMPARE(f().state().user.username, std::optional<QString>(QStringLiteral("dev")));
        QVERIFY(f().state().user.userId && !f().state().user.userId->isEmpty());
        // loginOidc() and the browser's visit end independently, so the page may arrive a little
        // after the sign-in has returned.
        QTRY_COMPARE(f().browser->visitsEnded, 1);
        const HttpResponse page = f().browser->pages.constLast();
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("Authentication successful"));
        // The loopback listener must be closed once the sign-in is over.
        QVERIFY(!acceptsConnections(f().browser->loopbackPort()));

        // The token works for the service (registered already: 409).
        HttpRequest request;
        request.method = "POST";
        request.url = m_service->url(QStringLiteral("/api/register-oidc"));
        request.body = "{}";
        request.headers.set("Content-Type", "application/json");
        QCOMPARE(await(f().authClient()->send(request)).status, 409);

        // A silent sign-in rotates both tokens and persists the new refresh token.
        const VaultlineState before = f().state();
        QVERIFY(await(f().auth().tryAutoUnlock()));
        verifySignedIn();
        // verifySignedIn() has just required non-empty tokens, so a difference here means a new
        // token and not a lost one.
        QVERIFY(f().state().accessToken != before.accessToken);
        QVERIFY(f().state().refreshToken != before.refreshToken);

        const QString code = item(page.url, "code");
        // Guards the search below: an empty code would be "found" in any text, and a very short
        // one could match by chance.
        QVERIFY(code.size() >= 20);
        const QStringList secrets{code, *before.accessToken, *before.refreshToken, *f().state().accessToken,
                                  *f().state().refreshToken};
        for (const QString &secret : secrets) {
            QVERIFY(!log.mentions(secret));
            for (const QVariant &value : std::as_const(f().preferences->values))
                QVERIFY(!value.toString().contains(secret));
        }
        // Secure storage holds the refresh token and the user, never the access token.
        for (const QString &value : std::as_const(f().secure->values))
            QVERIFY(!value.contains(*f().state().accessToken));
    }

    void aStrayIconRequestDoesNotEndTheSignIn()
    {
        // The browser asks for the icon before it follows the redirect, so pages[0] is the 404 and
        // pages[1] the sign-in answer. The listener has to stay open after the first request.
        f().browser->strayPaths = {QStringLiteral("/favicon.ico")};
        await(f().auth().loginOidc());
        verifySignedIn();
        QTRY_COMPARE(f().browser->visitsEnded, 1);
        QCOMPARE(f().browser->pages.size(), 2);
        QCOMPARE(f().browser->pages[0].status, 404);
        QCOMPARE(f().browser->pages[0].body, QByteArray("not found"));
    }

    void aProviderErrorWithTheStateFailsWithNoCode()
    {
        // The provider refuses a plain challenge and tells the app so through the redirect.
        f().browser->rewrite = withParameter(QStringLiteral("code_challenge_method"), QStringLiteral("plain"));
        // start() is used instead of await() where a failure is expected: it keeps the error in
        // the outcome, so the test can go on to look at the page and the state.
        auto outcome = start(f().auth().loginOidc());
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), QStringLiteral("Authentication failed: no code received"));
        QTRY_COMPARE(f().browser->visitsEnded, 1);
        QCOMPARE(f().browser->pages.constLast().body,
                 QByteArray("<html><body><h2>Authentication failed</h2><p>invalid_request</p></body></html>"));
        QVERIFY(!f().state().accessToken);
        QVERIFY(!f().auth().isLoginInProgress());
        QVERIFY(!acceptsConnections(f().browser->loopbackPort()));
    }

    void aWrongStateFailsAfterTheSuccessPage()
    {
        // The provider echoes the state it was given, so the redirect carries a code together with
        // a state the app did not issue. The page reports success because a code arrived; the
        // state comparison decides the outcome separately.
        f().browser->rewrite = withParameter(QStringLiteral("state"), QStringLiteral("forged-state"));
        auto outcome = start(f().auth().loginOidc());
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), QStringLiteral("Authentication failed: state mismatch"));
        QTRY_COMPARE(f().browser->visitsEnded, 1);
        QVERIFY(f().browser->pages.constLast().body.contains("Authentication successful"));
        QCOMPARE(item(f().browser->pages.constLast().url, "state"), QStringLiteral("forged-state"));
        QVERIFY(!f().state().accessToken);
        // Nothing at all may be persisted, neither a refresh token nor a user.
        QVERIFY(f().secure->values.isEmpty());
    }

    void aSecondSignInWhileOneRunsIsRefused()
    {
        // Holding the browser keeps the first sign-in pending for as long as the test needs.
        f().browser->hold = true;
        auto first = start(f().auth().loginOidc());
        QVERIFY(!first->done);
        QVERIFY(f().auth().isLoginInProgress());
        auto second = start(f().auth().loginOidc());
        // No event loop runs between start() and this check, so the refusal has to come at once,
        // before a second page is opened.
        QVERIFY(second->done);
        QCOMPARE(second->errorMessage(), QStringLiteral("A login is already in progress"));
        QCOMPARE(f().browser->opened.size(), 1);

        f().browser->release();
        QTRY_VERIFY(first->done);
        QVERIFY2(!first->error, qPrintable(first->errorMessage()));
        QVERIFY(!f().auth().isLoginInProgress());
        verifySignedIn();
    }

    void deletingTheAccountSignsOut()
    {
        await(f().auth().loginOidc());
        verifySignedIn();
        // Copied now because deleteAccount() clears it from the state, and the provider is asked
        // about this very token below.
        const QString refresh = *f().state().refreshToken;
        await(f().auth().deleteAccount());
        QVERIFY(!f().state().accessToken);
        QVERIFY(f().state().user.isEmpty());
        QVERIFY(f().state().signedOut);
        QVERIFY(!f().storedRefreshToken());
        // The provider ended the session with the account.
        const HttpResponse refused = postForm(*m_service, QStringLiteral("/oauth/v2/token"),
                                              {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                               {QStringLiteral("client_id"), QString::fromLatin1(kClientId)},
                                               {QStringLiteral("refresh_token"), refresh}});
        QCOMPARE(refused.status, 400);
        QVERIFY(!await(f().auth().tryAutoUnlock()));
    }
};

QTEST_GUILESS_MAIN(TestOidcSignIn)
#include "tst_oidc_signin.moc"
