// Sign-out, registration after sign-in, silent sign-in and account deletion against a scripted
// service and identity provider.
#include "auth_fixture.h"
#include "scripted_http_peer.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

// One scripted peer plays both the service and the identity provider, and the request path tells
// the two apart. A test first routes the replies it needs, then calls the auth service, then
// compares three things: the state store, the stored credentials and the requests the peer
// recorded.
class TestAuthService : public QObject
{
    Q_OBJECT

    std::unique_ptr<Peer> m_peer;
    // Declared after the peer so that it is destroyed first even without cleanup(), since members
    // are destroyed in reverse order and the fixture is built on the peer's address.
    std::unique_ptr<AuthFixture> m_fixture;

    AuthFixture &f() { return *m_fixture; }
    // The size of this list is how the tests prove that a refresh was sent, shared or held back.
    QList<Peer::Request> grants() const { return m_peer->requestsTo(QStringLiteral("/oauth/v2/token")); }
    QList<Peer::Request> registrations() const { return m_peer->requestsTo(QStringLiteral("/api/register-oidc")); }

    // Writes through the credential store itself, so a test can begin with a refresh token on disk
    // and no sign-in before it. Call it before the silent sign-in that should find the token.
    void storeRefreshToken(const QString &token)
    {
        auto credentials = f().registry->read(sessionCredentialsProvider);
        await(credentials->storeRefreshToken(token));
    }
    // Routing the same path again replaces the earlier reply, which lets one test go from a
    // refusal to a success.
    void routeGrant(int status, const QByteArray &body)
    {
        m_peer->route("POST", QStringLiteral("/oauth/v2/token"), Peer::Reply::json(status, body));
    }
    void routeRegister(int status, const QByteArray &body)
    {
        m_peer->route("POST", QStringLiteral("/api/register-oidc"), Peer::Reply::json(status, body));
    }

private Q_SLOTS:
    // The peer must be listening before the fixture is built, because build() takes its base URL
    // for both roles.
    void init()
    {
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_fixture = std::make_unique<AuthFixture>();
        f().build(m_peer->baseUrl(), m_peer->baseUrl());
    }
    void cleanup()
    {
        m_fixture.reset();
        m_peer.reset();
    }

    // The second row signs out with an empty store: the same five deletions are expected, so
    // sign-out may not skip keys it believes are absent.
    void signOutDeletesEveryCredentialKeyAndClearsTheSession_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("nothing ever written") << false;
    }
    void signOutDeletesEveryCredentialKeyAndClearsTheSession()
    {
        QFETCH(bool, signedIn);
        if (signedIn) {
            routeRegister(201, R"({"user_id":"u1","username":"ann"})");
            OidcTokens tokens{QStringLiteral("at"), QStringLiteral("rt"), std::nullopt};
            await(f().auth().completeLogin(tokens));
            QCOMPARE(f().storedRefreshToken(), std::optional<QString>(QStringLiteral("rt")));
        }
        // Drops the calls made by the sign-in above, so that the list below holds sign-out's work
        // alone.
        f().secure->calls.clear();
        await(f().auth().logoutOidc());

        QStringList removed;
        // Entries read "remove <key>", and mid(7) cuts the seven characters of "remove ": "remove
        // vaultline-passphrase" becomes "vaultline-passphrase".
        for (const QString &entry : std::as_const(f().secure->calls))
            if (entry.startsWith(QLatin1String("remove ")))
                removed << entry.mid(7);
        // (The order of the deletions is the credential store's own concern.)
        removed.sort();
        // The whole list is compared, so a missing, extra or repeated deletion fails. A new
        // credential key has to be added here in sorted position.
        QCOMPARE(removed, (QStringList{QStringLiteral("vaultline-auth-in-progress"), QStringLiteral("vaultline-device-key"),
                                       QStringLiteral("vaultline-device-wrapped-master"), QStringLiteral("vaultline-passphrase"),
                                       QStringLiteral("vaultline-refresh-token")}));
        const VaultlineState state = f().state();
        QVERIFY(state.signedOut);
        QVERIFY(!state.accessToken && !state.refreshToken && !state.tokenExpiry);
        QVERIFY(state.user.isEmpty());
        // The sync client keeps a bearer token of its own, so clearing the state store alone would
        // not be enough.
        QVERIFY(!f().syncApi()->bearerToken());
        QVERIFY(!f().storedRefreshToken());
    }

    // An empty error means sign-in succeeds. A 409 counts as success but yields no user, a reply
    // without a username falls back to the user_id "u1", and a 500 fails with the text of its
    // message field and leaves no refresh token stored.
    void signInRegistersTheUser_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("refreshStored");
        QTest::newRow("registered") << 201 << QByteArray(R"({"user_id":"u1","username":"ann"})") << QString()
                                    << QStringLiteral("ann") << true;
        QTest::newRow("no username") << 201 << QByteArray(R"({"user_id":"u1"})") << QString() << QStringLiteral("u1") << true;
        QTest::newRow("registered already") << 409 << QByteArray(R"({"error":"HTTP 409: user exists"})") << QString() << QString()
                                            << true;
        QTest::newRow("service failure") << 500 << QByteArray(R"({"message":"database down"})") << QStringLiteral("database down")
                                         << QString() << false;
    }
    void signInRegistersTheUser()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, username);
        QFETCH(bool, refreshStored);
        routeRegister(status, body);
        // Both flags are set the wrong way round first, so the checks below show that sign-in
        // clears them and not that they started out clear.
        f().setSessionExpired(true);
        f().store().setSignedOut();
        const QDateTime expiry = f().scheduler->clock().now().addSecs(300);
        // The outcome holds either a value or an error, which lets the failing row run through the
        // same steps as the others.
        auto outcome = start(f().auth().completeLogin(OidcTokens{QStringLiteral("at"), QStringLiteral("rt"), expiry}));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), error);

        const VaultlineState state = f().state();
        // The tokens stay in the store whatever the registration said.
        QCOMPARE(state.accessToken, std::optional<QString>(QStringLiteral("at")));
        QCOMPARE(state.tokenExpiry, std::optional<QDateTime>(expiry));
        QVERIFY(!state.signedOut);
        QVERIFY(!f().sessionExpired());
        QCOMPARE(registrations().constFirst().headers.value("Authorization"), std::optional<QByteArray>("Bearer at"));
        // A missing username is read as an empty one, which is what the 409 and 500 rows expect.
        QCOMPARE(state.user.username.value_or(QString()), username);
        if (!username.isEmpty())
            QCOMPARE(state.user.userId, std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(f().storedRefreshToken().has_value(), refreshStored);
    }

    // Both calls start before either has finished, and both report true from one grant and one
    // registration. A second grant sent alongside would present rt-1 again although the provider
    // had replaced it with rt-2.
    void silentSignInIsOneAtATime()
    {
        storeRefreshToken(QStringLiteral("rt-1"));
        routeGrant(200, R"({"access_token":"at-2","refresh_token":"rt-2","expires_in":300})");
        routeRegister(201, R"({"user_id":"u1","username":"ann"})");
        f().setSessionExpired(true);
        auto first = start(f().auth().tryAutoUnlock());
        auto second = start(f().auth().tryAutoUnlock());
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(first->value, std::optional<bool>(true));
        QCOMPARE(second->value, std::optional<bool>(true));
        QCOMPARE(grants().size(), 1);
        QCOMPARE(registrations().size(), 1);
        QCOMPARE(f().state().accessToken, std::optional<QString>(QStringLiteral("at-2")));
        QCOMPARE(f().state().user.username, std::optional<QString>(QStringLiteral("ann")));
        QCOMPARE(f().storedRefreshToken(), std::optional<QString>(QStringLiteral("rt-2")));
        QVERIFY(!f().sessionExpired());
    }

    // Having no stored token is a normal state and not a failure: the results are false and an
    // empty optional, with no request and no log line.
    void silentSignInWithoutAStoredTokenDoesNothing()
    {
        LogCapture log;
        QCOMPARE(await(f().auth().tryAutoUnlock()), false);
        QCOMPARE(await(f().auth().refreshAccessToken()), std::optional<QString>());
        QCOMPARE(m_peer->requests().size(), 0);
        QVERIFY(log.lines().isEmpty());
        QVERIFY(!f().state().accessToken);
    }

    // Unlike completeLogin(), where a failed registration is reported as an error, the silent path
    // only logs a warning and keeps the new access token.
    void aFailedRegistrationDoesNotUndoASilentSignIn()
    {
        storeRefreshToken(QStringLiteral("rt-1"));
        routeGrant(200, R"({"access_token":"at-2","expires_in":300})");
        routeRegister(503, R"({"message":"try later"})");
        // Must come before the call. The test also fails if this exact warning never appears.
        QTest::ignoreMessage(QtWarningMsg, "Auto-login register failed: try later");
        QCOMPARE(await(f().auth().tryAutoUnlock()), true);
        QCOMPARE(f().state().accessToken, std::optional<QString>(QStringLiteral("at-2")));
    }

    // The clock is not moved here. The first refresh fails with grant 1, the second is held back
    // and sends nothing, the silent sign-in goes out regardless as grant 2, and its success lets
    // the last refresh send grant 3.
    void silentSignInIsNotHeldBackByTheThirtySecondRule()
    {
        storeRefreshToken(QStringLiteral("rt-1"));
        routeGrant(400, R"({"error":"temporarily_unavailable"})");
        QTest::ignoreMessage(QtWarningMsg, R"(OIDC token refresh failed: Token refresh failed: {"error":"temporarily_unavailable"})");
        QCOMPARE(await(f().auth().refreshAccessToken()), std::optional<QString>());
        QCOMPARE(await(f().auth().refreshAccessToken()), std::optional<QString>());
        QCOMPARE(grants().size(), 1);

        routeGrant(200, R"({"access_token":"at-2","expires_in":300})");
        routeRegister(409, "{}");
        QCOMPARE(await(f().auth().tryAutoUnlock()), true);
        QCOMPARE(grants().size(), 2);
        // A success lifts the hold for requests too.
        QCOMPARE(await(f().auth().refreshAccessToken()), std::optional<QString>(QStringLiteral("at-2")));
        QCOMPARE(grants().size(), 3);
    }

    // The first deletion is refused, so tokens and session must survive it; that is what makes the
    // second attempt possible, which still carries "Bearer at" and then signs out.
    void aFailedAccountDeletionKeepsTheSession()
    {
        routeRegister(201, R"({"user_id":"u1","username":"ann"})");
        await(f().auth().completeLogin(OidcTokens{QStringLiteral("at"), QStringLiteral("rt"), std::nullopt}));
        m_peer->route("DELETE", QStringLiteral("/api/account"), Peer::Reply::json(500, R"({"error":"cannot delete"})"));
        auto outcome = start(f().auth().deleteAccount());
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), QStringLiteral("cannot delete"));
        QCOMPARE(f().state().accessToken, std::optional<QString>(QStringLiteral("at")));
        QVERIFY(!f().state().signedOut);
        QCOMPARE(f().storedRefreshToken(), std::optional<QString>(QStringLiteral("rt")));

        m_peer->route("DELETE", QStringLiteral("/api/account"), Peer::Reply::json(200, R"({"deleted":true})"));
        await(f().auth().deleteAccount());
        // The refused attempt is recorded under the same path, so the last entry is the one that
        // succeeded.
        QCOMPARE(m_peer->requestsTo(QStringLiteral("/api/account")).constLast().headers.value("Authorization"),
                 std::optional<QByteArray>("Bearer at"));
        QVERIFY(f().state().signedOut);
        QVERIFY(!f().storedRefreshToken());
    }
};

// A QCoreApplication is enough here, as nothing needs a display. The moc include must follow the
// class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
