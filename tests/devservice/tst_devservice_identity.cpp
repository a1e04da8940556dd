/*
 * Checks sign-in against a running service: the OAuth authorization code flow with PKCE, token
 * refresh, expiry, revocation, account deletion and the provider's pages. A test makes a PKCE
 * pair, has the sign-in form approved, takes the code from the redirect and exchanges it for
 * tokens, then uses those on an endpoint that acts for the user. The helpers also collect the
 * codes, verifiers and tokens they see, which the last test looks for in the service's log. The
 * tests share one service, one account and one clock that only moves forward, so their order
 * matters.
 */
#include "core/errors.h"
#include "devservice_harness.h"

#include <QProcess>
#include <QTest>
#include <QUrlQuery>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Latin-1 maps each byte to one character, so the toLatin1() calls elsewhere turn the text back
// into the same bytes.
QString text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// Splits a query into decoded pairs, the form in which the other callers of postForm write their
// values too. A list is used because it keeps the order and any repeated key.
Fields fieldsOf(const QString &query)
{
    Fields fields;
    for (const auto &[key, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
        fields.append({key, value});
    return fields;
}

// Each value names one way in which a request differs from a good one. The _data functions pair it
// with the expected answer, and the test bodies build the request from it.
enum class CodeCase { Reused, WrongVerifier, UnknownClient, OtherRedirect, NoVerifier, UnknownCode, Expired, OtherGrant, NotAForm };
enum class RefreshCase { UnknownToken, OtherClient, NoToken, WiderScope };
enum class TokenCase { None, Garbage, Revoked, SessionParameter, Valid };

} // namespace

// Qt Test stores table columns as QVariant, so these types must be declared before they are used
// in addColumn and QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CodeCase)
Q_DECLARE_METATYPE(RefreshCase)
Q_DECLARE_METATYPE(TokenCase)

class TestDevServiceIdentity : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    // Filled by the helpers below and by the tests that take a code from a redirect themselves.
    QList<QByteArray> m_secrets; // everything that must never show in the log

    // May only be called once initTestCase has created the service.
    DevService &service() { return *m_service; }

    // Redirects are not followed, because the 302 and its Location header are what the tests look
    // at, and nothing needs to be listening at the app's loopback address.
    HttpResponse authorizeGet(const QString &query)
    {
        HttpRequest r;
        r.url = service().url(QStringLiteral("/oauth/v2/authorize?") + query);
        r.followRedirects = false;
        return service().request(std::move(r));
    }

    // The sign-in page's form, submitted.
    HttpResponse authorizePost(const QString &query, const QString &action)
    {
        // The form repeats the parameters of the sign-in request and adds the button that was
        // pressed, "approve" or "deny".
        Fields fields = fieldsOf(query);
        fields.append({QStringLiteral("action"), action});
        return postForm(service(), QStringLiteral("/oauth/v2/authorize"), fields);
    }

    // Goes straight to the approval without loading the page first. The status is not checked
    // here: if the redirect carries no code the result is empty, and the exchange that follows is
    // what fails.
    QString codeFor(const Pkce &pkce, const QString &redirect = loopbackRedirect())
    {
        const HttpResponse r = authorizePost(authorizeQuery(pkce, QStringLiteral("st"), redirect), QStringLiteral("approve"));
        const QString code = redirectQuery(r).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        m_secrets << code.toLatin1() << pkce.verifier;
        return code;
    }

    // The redirect address must be the one the code was issued for, and the verifier must belong
    // to the challenge sent then; otherwise the service answers invalid_grant.
    HttpResponse exchange(const QString &code, const Pkce &pkce, const QString &redirect = loopbackRedirect())
    {
        return postForm(service(), QStringLiteral("/oauth/v2/token"),
                        {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                         {QStringLiteral("client_id"), text(kClientId)},
                         {QStringLiteral("code"), code},
                         {QStringLiteral("redirect_uri"), redirect},
                         {QStringLiteral("code_verifier"), text(pkce.verifier)}});
    }

    HttpResponse refresh(const QByteArray &token, const QString &client = text(kClientId))
    {
        return postForm(service(), QStringLiteral("/oauth/v2/token"),
                        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                         {QStringLiteral("client_id"), client},
                         {QStringLiteral("refresh_token"), text(token)}});
    }

    // A field missing from the answer gives an empty token, so callers check the status first. The
    // log check skips empty entries.
    Tokens tokensOf(const HttpResponse &r)
    {
        const QJsonObject body = jsonObject(r);
        Tokens t{body[QStringLiteral("access_token")].toString().toLatin1(), body[QStringLiteral("refresh_token")].toString().toLatin1()};
        m_secrets << t.access << t.refresh;
        return t;
    }

    // Signs in from the start, so the tokens do not depend on what earlier tests expired, revoked
    // or used up.
    Tokens freshTokens()
    {
        const Tokens t = signIn(service());
        m_secrets << t.access << t.refresh;
        return t;
    }

    // An endpoint that acts for the user: 201 or 409 means the token was taken.
    HttpResponse actAs(const QByteArray &token)
    {
        return service().send("POST", QStringLiteral("/api/register-oidc"), QByteArray("{}"), bearer(token));
    }
    // Both answers count because it depends on the tests run before whether the account is already
    // registered. A refused token gives 401.
    bool accepted(const QByteArray &token)
    {
        const int status = actAs(token).status;
        return status == 201 || status == 409;
    }

    // Moves the service's own clock, which spares the tests from waiting. There is no way back
    // here, so tokens from before the jump are older for all later tests too; each test should
    // sign in afresh.
    void advanceClock(int seconds)
    {
        const HttpResponse r = service().send("POST", QStringLiteral("/_dev/clock"),
                                              QJsonDocument(QJsonObject{{QStringLiteral("advanceSeconds"), seconds}}).toJson(),
                                              HttpHeaders{{"X-Admin-Token", service().adminToken()}});
        QCOMPARE(r.status, 200);
    }

    // Besides the error code, each refusal must carry a description and must not be cached. A
    // failed check returns from this helper only, so the calling test goes on to its next line.
    static void verifyOAuthError(const HttpResponse &r, int status, const QString &error)
    {
        QCOMPARE(r.status, status);
        QCOMPARE(jsonObject(r)[QStringLiteral("error")].toString(), error);
        QVERIFY(!jsonObject(r)[QStringLiteral("error_description")].toString().isEmpty());
        QCOMPARE(r.headers.value("Cache-Control"), std::optional<QByteArray>("no-store"));
    }

private Q_SLOTS:
    // The short lifetimes are what expiredTokensAreRefused relies on: it moves the clock by 61 and
    // 3601 seconds, one more than the 60 and 3600 given here. Changing one means changing the
    // other.
    void initTestCase()
    {
        m_service = std::make_unique<DevService>(QStringList{QStringLiteral("--no-icecast"), QStringLiteral("--access-token-ttl"),
                                                             QStringLiteral("60"), QStringLiteral("--refresh-token-ttl"),
                                                             QStringLiteral("3600")});
        QVERIFY(m_service->start());
    }

    // Comes after the log has been read, as stopping ends the service. Anything but 0 fails the
    // run.
    void cleanupTestCase()
    {
        QCOMPARE(m_service->stop(), 0);
    }

    // Speakers fetch what the app casts from the service itself: on another address it listens
    // there only, and the addresses it hands out name it.
    void listensOnTheAddressItIsGiven()
    {
        // A second service of its own, so the shared one keeps its address and its state.
        DevService other({QStringLiteral("--no-icecast"), QStringLiteral("--listen"), QStringLiteral("127.0.0.3")});
        QVERIFY(other.start());
        HttpRequest discovery;
        discovery.url = QUrl(QStringLiteral("http://127.0.0.3:%1/.well-known/openid-configuration").arg(other.port()));
        const HttpResponse there = other.request(discovery);
        QCOMPARE(there.status, 200);
        // The issuer is built from the listening address and the actual port, so a client that
        // follows it reaches the same service.
        QCOMPARE(jsonObject(there).value(QStringLiteral("issuer")).toString(),
                 QStringLiteral("http://127.0.0.3:%1").arg(other.port()));
        // Set only if the connection itself fails. An answer of any status would mean that
        // something listens there, and would leave this false.
        bool refused = false;
        try {
            other.get(QStringLiteral("/api/config"));
        } catch (const wavelorn::NetworkError &) {
            refused = true;
        }
        QVERIFY2(refused, "nothing listens on 127.0.0.1");
        QCOMPARE(other.stop(), 0);

        // A host name is not accepted in place of an address. The program must end by itself
        // within ten seconds, report failure, and say on standard error which option was wrong.
        QProcess bad;
        bad.start(DevService::binary(), {QStringLiteral("--listen"), QStringLiteral("speaker.local")});
        QVERIFY(bad.waitForFinished(10000));
        QVERIFY(bad.exitCode() != 0);
        QVERIFY2(bad.readAllStandardError().contains("--listen"), "the refusal names the option");
    }

    // Walks through the whole sign-in step by step instead of using codeFor, so that each answer
    // on the way can be checked: the page, the redirect, the token answer, the ID token and the
    // registration.
    void signInWithPkceIssuesTokensAndRegisters()
    {
        const Pkce pkce = Pkce::make();
        const QString query = authorizeQuery(pkce, QStringLiteral("state-123"));
        const HttpResponse page = authorizeGet(query);
        QCOMPARE(page.status, 200);
        QVERIFY(page.headers.value("Content-Type").value_or(QByteArray()).startsWith("text/html"));
        QVERIFY(page.body.contains("action=\"/oauth/v2/authorize\""));
        QVERIFY(page.body.contains("dev@wavelorn.test"));

        const HttpResponse approved = authorizePost(query, QStringLiteral("approve"));
        QCOMPARE(approved.status, 302);
        // The parameters are appended to the app's address after a question mark, and nothing else
        // in it may change.
        QVERIFY(approved.headers.value("Location")->startsWith(loopbackRedirect().toLatin1() + '?'));
        // The state must come back unchanged, since the app uses it to tell that the answer
        // belongs to its own request.
        QCOMPARE(redirectQuery(approved).queryItemValue(QStringLiteral("state")), QStringLiteral("state-123"));
        const QString code = redirectQuery(approved).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        QVERIFY(code.size() >= 43);
        // Added by hand, because this test does not go through codeFor.
        m_secrets << code.toLatin1() << pkce.verifier;

        const HttpResponse granted = exchange(code, pkce);
        QCOMPARE(granted.status, 200);
        QCOMPARE(granted.headers.value("Cache-Control"), std::optional<QByteArray>("no-store"));
        const QJsonObject body = jsonObject(granted);
        QCOMPARE(body[QStringLiteral("token_type")].toString(), QStringLiteral("Bearer"));
        // This is the access token lifetime set in initTestCase.
        QCOMPARE(body[QStringLiteral("expires_in")].toInt(), 60);
        const Tokens tokens = tokensOf(granted);
        QVERIFY(tokens.access.size() >= 43 && tokens.refresh.size() >= 43 && tokens.access != tokens.refresh);
        // An ID token is three parts joined by dots: header, claims and signature. Only the middle
        // one is decoded here, and it uses the URL-safe Base64 alphabet.
        const QList<QByteArray> idToken = body[QStringLiteral("id_token")].toString().toLatin1().split('.');
        QCOMPARE(idToken.size(), 3);
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(idToken[1], QByteArray::Base64UrlEncoding)).object();
        QCOMPARE(claims[QStringLiteral("aud")].toString(), text(kClientId));
        QCOMPARE(claims[QStringLiteral("preferred_username")].toString(), QStringLiteral("dev"));
        // The issuer must match the address the service is reached at, as clients compare the two.
        QCOMPARE(claims[QStringLiteral("iss")].toString(), service().url(QString()).toString());

        // The 201 needs an account that is not registered yet. A test placed before this one that
        // calls actAs() on the shared service would turn it into a 409.
        const HttpResponse registered = actAs(tokens.access);
        QCOMPARE(registered.status, 201);
        const QString userId = jsonObject(registered)[QStringLiteral("user_id")].toString();
        QVERIFY(!userId.isEmpty());
        QCOMPARE(jsonObject(registered)[QStringLiteral("username")].toString(), QStringLiteral("dev"));
        // Callers recognise "already registered" by the 409 in the message.
        const HttpResponse again = actAs(tokens.access);
        QCOMPARE(again.status, 409);
        QVERIFY(jsonObject(again)[QStringLiteral("error")].toString().contains(QLatin1String("409")));
        QCOMPARE(jsonObject(again)[QStringLiteral("user_id")].toString(), userId);
    }

    // A denial is reported to the app in the redirect as well, with the state but without a code,
    // so the app can stop waiting.
    void cancellingTheSignInPageTellsTheApp()
    {
        const HttpResponse denied = authorizePost(authorizeQuery(Pkce::make(), QStringLiteral("st-9")), QStringLiteral("deny"));
        QCOMPARE(denied.status, 302);
        QCOMPARE(redirectQuery(denied).queryItemValue(QStringLiteral("error")), QStringLiteral("access_denied"));
        QCOMPARE(redirectQuery(denied).queryItemValue(QStringLiteral("state")), QStringLiteral("st-9"));
        QVERIFY(!redirectQuery(denied).hasQueryItem(QStringLiteral("code")));
    }

    // The host may be written in any of these three ways and the path may be left out. All rows
    // use plain http and name a port.
    void loopbackRedirectsAreAccepted_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::newRow("127.0.0.1 with a path") << QStringLiteral("http://127.0.0.1:40123/callback");
        QTest::newRow("localhost without a path") << QStringLiteral("http://localhost:40123");
        QTest::newRow("IPv6 loopback") << QStringLiteral("http://[::1]:40123/");
    }

    void loopbackRedirectsAreAccepted()
    {
        QFETCH(QString, redirect);
        const Pkce pkce = Pkce::make();
        const HttpResponse approved = authorizePost(authorizeQuery(pkce, QStringLiteral("st"), redirect), QStringLiteral("approve"));
        QCOMPARE(approved.status, 302);
        QVERIFY(approved.headers.value("Location")->startsWith(redirect.toLatin1()));
        const QString code = redirectQuery(approved).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        m_secrets << code.toLatin1() << pkce.verifier;
        // The exchange has to repeat the redirect address exactly, so an address changed on its
        // way through the service would show up here.
        QCOMPARE(exchange(code, pkce, redirect).status, 200);
    }

    // Each row spoils either the client or the redirect address and leaves the other good, so the
    // refusal can have only one cause.
    void authorizeNeverRedirectsToAnUnverifiedAddress_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("redirect");
        const QString ok = loopbackRedirect();
        QTest::newRow("unknown client") << QStringLiteral("123456789012345678") << ok;
        QTest::newRow("no client") << QString() << ok;
        QTest::newRow("remote host") << text(kClientId) << QStringLiteral("http://example.com:1234/cb");
        QTest::newRow("https") << text(kClientId) << QStringLiteral("https://127.0.0.1:1234/cb");
        QTest::newRow("no port") << text(kClientId) << QStringLiteral("http://127.0.0.1/cb");
        // Starts with the right digits but names another host, so comparing only the beginning of
        // the address would let it through.
        QTest::newRow("lookalike host") << text(kClientId) << QStringLiteral("http://127.0.0.1.evil.test:1234/cb");
        // The host and port are right here; the user name in front of them is enough for a
        // refusal.
        QTest::newRow("user info") << text(kClientId) << QStringLiteral("http://user@127.0.0.1:1234/cb");
        QTest::newRow("fragment") << text(kClientId) << QStringLiteral("http://127.0.0.1:1234/cb#x");
        QTest::newRow("no redirect") << text(kClientId) << QString();
    }

    // With an unknown client or a bad address there is nowhere safe to send the error, so the
    // service must answer 400 itself and give no Location.
    void authorizeNeverRedirectsToAnUnverifiedAddress()
    {
        QFETCH(QString, client);
        QFETCH(QString, redirect);
        QUrlQuery query(authorizeQuery(Pkce::make(), QStringLiteral("st"), redirect));
        // authorizeQuery has already put in a client. It is removed first, or the query would
        // carry two.
        query.removeAllQueryItems(QStringLiteral("client_id"));
        query.addQueryItem(QStringLiteral("client_id"), client);
        // The form can be posted without loading the page, so the POST has to make the same checks
        // as the GET. The query is fully encoded to keep reserved characters inside their values.
        for (const HttpResponse &r : {authorizeGet(query.query(QUrl::FullyEncoded)),
                                      authorizePost(query.query(QUrl::FullyEncoded), QStringLiteral("approve"))}) {
            QCOMPARE(r.status, 400);
            QVERIFY(!r.headers.contains("Location"));
        }
    }

    // Here the client and the redirect address are good, so the error travels back to the app by
    // redirect. A row without a value means the field is left out.
    void authorizeErrorsGoBackToTheApp_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("implicit flow") << QStringLiteral("response_type") << QStringLiteral("token")
                                       << QStringLiteral("unsupported_response_type");
        QTest::newRow("no challenge") << QStringLiteral("code_challenge") << QString() << QStringLiteral("invalid_request");
        QTest::newRow("plain challenge") << QStringLiteral("code_challenge_method") << QStringLiteral("plain")
                                         << QStringLiteral("invalid_request");
        // One scope in the list is known and one is not; a single unknown one is enough to refuse
        // the request.
        QTest::newRow("unknown scope") << QStringLiteral("scope") << QStringLiteral("openid admin") << QStringLiteral("invalid_scope");
    }

    void authorizeErrorsGoBackToTheApp()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, error);
        QUrlQuery query(authorizeQuery(Pkce::make(), QStringLiteral("st-e")));
        // Takes the good value out first, so that the row's value replaces it and does not stand
        // beside it.
        query.removeAllQueryItems(field);
        if (!value.isEmpty())
            query.addQueryItem(field, value);
        const HttpResponse r = authorizeGet(query.query(QUrl::FullyEncoded));
        QCOMPARE(r.status, 302);
        QVERIFY(r.headers.value("Location")->startsWith(loopbackRedirect().toLatin1()));
        QCOMPARE(redirectQuery(r).queryItemValue(QStringLiteral("error")), error);
        QCOMPARE(redirectQuery(r).queryItemValue(QStringLiteral("state")), QStringLiteral("st-e"));
        QVERIFY(!redirectQuery(r).hasQueryItem(QStringLiteral("code")));
    }

    // An unknown client gets 401 and all other refusals 400. Only the error code tells a bad code
    // or verifier (invalid_grant) from a request that is incomplete or in the wrong format
    // (invalid_request).
    void codeExchangeRefusals_data()
    {
        QTest::addColumn<CodeCase>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("reused code") << CodeCase::Reused << 400 << QStringLiteral("invalid_grant");
        QTest::newRow("wrong verifier") << CodeCase::WrongVerifier << 400 << QStringLiteral("invalid_grant");
        QTest::newRow("unknown client") << CodeCase::UnknownClient << 401 << QStringLiteral("invalid_client");
        QTest::newRow("other redirect URI") << CodeCase::OtherRedirect << 400 << QStringLiteral("invalid_grant");
        QTest::newRow("no verifier") << CodeCase::NoVerifier << 400 << QStringLiteral("invalid_request");
        QTest::newRow("unknown code") << CodeCase::UnknownCode << 400 << QStringLiteral("invalid_grant");
        QTest::newRow("expired code") << CodeCase::Expired << 400 << QStringLiteral("invalid_grant");
        QTest::newRow("other grant type") << CodeCase::OtherGrant << 400 << QStringLiteral("unsupported_grant_type");
        QTest::newRow("JSON instead of a form") << CodeCase::NotAForm << 400 << QStringLiteral("invalid_request");
    }

    // Gets a fresh, good code, builds a request that would succeed, and then changes the one thing
    // the row is about.
    void codeExchangeRefusals()
    {
        QFETCH(CodeCase, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Pkce pkce = Pkce::make();
        const QString code = codeFor(pkce);
        // The verifier must stay last, because the case without a verifier drops the last field.
        Fields fields{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("client_id"), text(kClientId)},
                      {QStringLiteral("code"), code},
                      {QStringLiteral("redirect_uri"), loopbackRedirect()},
                      {QStringLiteral("code_verifier"), text(pkce.verifier)}};
        // Replaces a value in place. A key that is not in the list changes nothing, so a misspelt
        // one would send the good request.
        auto set = [&fields](const QString &key, const QString &value) {
            for (auto &field : fields)
                if (field.first == key)
                    field.second = value;
        };
        std::optional<Tokens> first;
        switch (kind) {
        // The code is spent here, and its tokens are shown to work. The request sent below, which
        // is left unchanged, is then the second use.
        case CodeCase::Reused: {
            const HttpResponse ok = exchange(code, pkce);
            QCOMPARE(ok.status, 200);
            first = tokensOf(ok);
            QVERIFY(accepted(first->access));
            break;
        }
        case CodeCase::WrongVerifier: set(QStringLiteral("code_verifier"), text(Pkce::make().verifier)); break;
        case CodeCase::UnknownClient: set(QStringLiteral("client_id"), QStringLiteral("123456789012345678")); break;
        case CodeCase::OtherRedirect: set(QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:9/other")); break;
        case CodeCase::NoVerifier: fields.removeLast(); break;
        // Replaces the first four characters and keeps the length, so the code looks right but was
        // not issued.
        case CodeCase::UnknownCode: set(QStringLiteral("code"), QStringLiteral("AAAA") + code.mid(4)); break;
        // The code must have run out 121 seconds after it was issued. The jump is also longer than
        // the 60 seconds an access token lasts.
        case CodeCase::Expired: advanceClock(121); break;
        case CodeCase::OtherGrant: set(QStringLiteral("grant_type"), QStringLiteral("password")); break;
        case CodeCase::NotAForm: break;
        }
        HttpResponse refused;
        // The same good fields go out as JSON, so the format is the only reason to refuse them.
        if (kind == CodeCase::NotAForm) {
            QJsonObject body;
            for (const auto &[key, value] : fields)
                body.insert(key, value);
            refused = service().send("POST", QStringLiteral("/oauth/v2/token"), QJsonDocument(body).toJson());
        } else {
            refused = postForm(service(), QStringLiteral("/oauth/v2/token"), fields);
        }
        verifyOAuthError(refused, status, error);
        // A code presented twice may have been stolen: what it bought is withdrawn.
        if (first) {
            QCOMPARE(actAs(first->access).status, 401);
            QCOMPARE(refresh(first->refresh).status, 400);
        }
    }

    // A refresh gives a new pair and spends the old refresh token. Using the spent one again also
    // ends the newer pair, since the service cannot tell which of the two holders is the real one.
    void refreshRotatesAndCatchesReuse()
    {
        const Tokens first = freshTokens();
        const HttpResponse rotated = refresh(first.refresh);
        QCOMPARE(rotated.status, 200);
        const Tokens second = tokensOf(rotated);
        QVERIFY(second.refresh != first.refresh && second.access != first.access && !second.refresh.isEmpty());
        QVERIFY(accepted(second.access));

        // The spent refresh token again: refused, and the whole session ends with it.
        verifyOAuthError(refresh(first.refresh), 400, QStringLiteral("invalid_grant"));
        QCOMPARE(actAs(second.access).status, 401);
        verifyOAuthError(refresh(second.refresh), 400, QStringLiteral("invalid_grant"));
    }

    // Follows one session through both lifetimes. At 61 seconds the access token is refused, but
    // the refresh token, good for 3600, still buys a new pair. Another 3601 seconds later that
    // pair's refresh token has run out as well.
    void expiredTokensAreRefused()
    {
        const Tokens first = freshTokens();
        QVERIFY(accepted(first.access));
        advanceClock(61);
        const HttpResponse late = actAs(first.access);
        QCOMPARE(late.status, 401);
        // The header tells a client that the token is at fault and a refresh may help; the body
        // says in words that it expired.
        QVERIFY(late.headers.value("WWW-Authenticate")->contains("error=\"invalid_token\""));
        QVERIFY(jsonObject(late)[QStringLiteral("error")].toString().contains(QLatin1String("expired")));

        const HttpResponse renewed = refresh(first.refresh);
        QCOMPARE(renewed.status, 200);
        const Tokens second = tokensOf(renewed);
        QVERIFY(accepted(second.access));

        advanceClock(3601);
        verifyOAuthError(refresh(second.refresh), 400, QStringLiteral("invalid_grant"));
    }

    // As with the code exchange, only the wrong client gets 401.
    void refreshRefusals_data()
    {
        QTest::addColumn<RefreshCase>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown token") << RefreshCase::UnknownToken << 400 << QStringLiteral("invalid_grant");
        QTest::newRow("other client") << RefreshCase::OtherClient << 401 << QStringLiteral("invalid_client");
        QTest::newRow("no token") << RefreshCase::NoToken << 400 << QStringLiteral("invalid_request");
        QTest::newRow("wider scope") << RefreshCase::WiderScope << 400 << QStringLiteral("invalid_scope");
    }

    void refreshRefusals()
    {
        QFETCH(RefreshCase, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Tokens tokens = freshTokens();
        // The cases below reach the fields by position: 1 is the client and 2, the last, is the
        // token. A new field has to go after them, and the case that drops the last one must then
        // change.
        Fields fields{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                      {QStringLiteral("client_id"), text(kClientId)},
                      {QStringLiteral("refresh_token"), text(tokens.refresh)}};
        switch (kind) {
        // A new PKCE verifier serves as a random string that was never issued as a token.
        case RefreshCase::UnknownToken: fields[2].second = text(Pkce::make().verifier); break;
        case RefreshCase::OtherClient: fields[1].second = QStringLiteral("123456789012345678"); break;
        case RefreshCase::NoToken: fields.removeLast(); break;
        // The session was not granted the extra scope, and a refresh must not add to what was
        // granted.
        case RefreshCase::WiderScope: fields.append({QStringLiteral("scope"), QStringLiteral("openid admin")}); break;
        }
        verifyOAuthError(postForm(service(), QStringLiteral("/oauth/v2/token"), fields), status, error);
    }

    void userEndpointsNeedAValidToken_data()
    {
        QTest::addColumn<TokenCase>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no token") << TokenCase::None << false;
        QTest::newRow("unknown token") << TokenCase::Garbage << false;
        QTest::newRow("revoked token") << TokenCase::Revoked << false;
        // The token may also come in the address, as a parameter named session.
        QTest::newRow("token as session parameter") << TokenCase::SessionParameter << true;
        QTest::newRow("bearer token") << TokenCase::Valid << true;
    }

    void userEndpointsNeedAValidToken()
    {
        QFETCH(TokenCase, kind);
        // Hides the method of the same name within this test, which is why the two good statuses
        // are written out below.
        QFETCH(bool, accepted);
        const Tokens tokens = freshTokens();
        QString path = QStringLiteral("/api/register-oidc");
        HttpHeaders headers;
        switch (kind) {
        case TokenCase::None: break;
        case TokenCase::Garbage: headers = bearer("not-a-token"); break;
        case TokenCase::Revoked:
            // The token worked until this call, so the refusal that follows is due to the
            // revocation.
            QCOMPARE(postForm(service(), QStringLiteral("/oauth/v2/revoke"), {{QStringLiteral("token"), text(tokens.access)}}).status, 200);
            headers = bearer(tokens.access);
            break;
        // This puts the token into the request line. freshTokens() has recorded it, so the last
        // test also checks that it is kept out of the log.
        case TokenCase::SessionParameter: path += QStringLiteral("?session=") + text(tokens.access); break;
        case TokenCase::Valid: headers = bearer(tokens.access); break;
        }
        const HttpResponse r = service().send("POST", path, QByteArray("{}"), headers);
        QCOMPARE(r.status == 201 || r.status == 409, accepted);
        if (!accepted) {
            // Being neither 201 nor 409 is not enough: a server error would pass that too. The
            // refusal must be a 401 that asks for a bearer token.
            QCOMPARE(r.status, 401);
            QVERIFY(r.headers.value("WWW-Authenticate")->startsWith("Bearer realm="));
            QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        }
    }

    // Deletes the shared account, after which both tokens of the session must fail. The sign-in at
    // the end leaves a new account registered for whatever runs later.
    void deletingTheAccountEndsItsSessions()
    {
        const Tokens tokens = freshTokens();
        QVERIFY(accepted(tokens.access));
        // Registered already by the line above, so this reads the id of the existing account to
        // compare with the new one.
        const QString before = jsonObject(actAs(tokens.access))[QStringLiteral("user_id")].toString();
        // Without a token nothing may be deleted; the next call needs the account to be there
        // still.
        QCOMPARE(service().send("DELETE", QStringLiteral("/api/account")).status, 401);

        const HttpResponse deleted = service().send("DELETE", QStringLiteral("/api/account"), std::nullopt, bearer(tokens.access));
        QCOMPARE(deleted.status, 200);
        QCOMPARE(jsonObject(deleted)[QStringLiteral("deleted")].toBool(), true);
        QCOMPARE(actAs(tokens.access).status, 401);
        QCOMPARE(refresh(tokens.refresh).status, 400);

        // Signing in again makes a new account.
        const Tokens again = freshTokens();
        const HttpResponse registered = actAs(again.access);
        // A 409 here would mean that the old registration had survived the deletion.
        QCOMPARE(registered.status, 201);
        QVERIFY(jsonObject(registered)[QStringLiteral("user_id")].toString() != before);
    }

    void providerDocumentsAndPages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("discovery") << QStringLiteral("/.well-known/openid-configuration") << QByteArray("application/json");
        QTest::newRow("password page") << QStringLiteral("/ui/console/users/me/password") << QByteArray("text/html");
        QTest::newRow("security page") << QStringLiteral("/ui/console/users/me?id=security") << QByteArray("text/html");
    }

    // Only the type is checked for the two pages. The discovery document must also point to this
    // service's token endpoint and offer S256 alone, in line with the refusal of the plain
    // challenge above.
    void providerDocumentsAndPages()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        const HttpResponse r = service().get(path);
        QCOMPARE(r.status, 200);
        // Compares the beginning only, since a charset may follow the type.
        QVERIFY(r.headers.value("Content-Type")->startsWith(type));
        if (type == "application/json") {
            QCOMPARE(jsonObject(r)[QStringLiteral("token_endpoint")].toString(), service().url(QStringLiteral("/oauth/v2/token")).toString());
            QCOMPARE(jsonObject(r)[QStringLiteral("code_challenge_methods_supported")].toArray(), QJsonArray{QStringLiteral("S256")});
        }
    }

    // Last: everything above went through the log.
    void secretsNeverReachTheLog()
    {
        // The log may lag behind the answers, so this waits for a line that the refused token
        // requests must have left. It also proves that requests are logged at all, as an empty log
        // would pass the search below.
        QTRY_VERIFY(service().log().contains(QLatin1String("POST /oauth/v2/token 400")));
        const QString log = service().log();
        // Guards against a search with nothing to look for. The list is filled by the tests above,
        // so this test cannot pass when run alone.
        QVERIFY(m_secrets.size() > 20);
        for (const QByteArray &secret : std::as_const(m_secrets))
            if (!secret.isEmpty())
                QVERIFY2(!log.contains(QString::fromLatin1(secret)), secret.constData());
    }
};

// Needs an event loop for the network but no display. The moc file below belongs to the Q_OBJECT
// class defined in this .cpp.
QTEST_GUILESS_MAIN(TestDevServiceIdentity)
#include "tst_devservice_identity.moc"
