/*
 * Issues, exchanges, renews, revokes and checks sign-in codes and tokens, all kept as rows of two
 * database tables. A code from issueCode is spent in exchangeCode, which ends in issueTokens;
 * refresh ends there too, carrying the same family on, and validateAccess later looks up what was
 * stored. Plaintext codes and tokens exist only in the returned values, so every lookup hashes its
 * input first. The public operations take the database lock and the private helpers that write
 * rely on it. createSchema has to run before any of them.
 */
#include "identity/token_service.h"

#include "core/secrets.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <set>

namespace wavelorn::devservice {

namespace {

constexpr int kTokenBytes = 32;

// Every refused code or refresh token gets the same error name; only the description tells the
// cases apart.
OAuthError invalidGrant(const std::string &why)
{
    return OAuthError{400, "invalid_grant", why};
}

bool wellFormedVerifier(const std::string &verifier)
{
    // RFC 7636 §4.1: 43 to 128 unreserved characters.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    return pattern.match(QString::fromStdString(verifier)).hasMatch();
}

// Splits a space-separated scope into a set, so order, repeats and extra spaces don't matter:
// "openid  email openid" becomes {email, openid}.
std::set<std::string> scopeSet(const std::string &scope)
{
    std::set<std::string> out;
    for (const QString &s : QString::fromStdString(scope).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.insert(s.toStdString());
    return out;
}

// Builds one of the dot-separated JSON parts of a JWT.
std::string jsonSegment(const QJsonObject &object)
{
    return base64Url(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

} // namespace

// The HTTP status is not part of the body, so the caller has to send it separately.
QJsonObject OAuthError::toJson() const
{
    QJsonObject o{{QStringLiteral("error"), QString::fromStdString(error)}};
    if (!description.empty())
        o.insert(QStringLiteral("error_description"), QString::fromStdString(description));
    return o;
}

// Tokens that were not granted are left out of the answer instead of appearing as empty strings.
QJsonObject TokenGrant::toJson() const
{
    QJsonObject o{{QStringLiteral("access_token"), QString::fromStdString(accessToken)},
                  {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                  {QStringLiteral("expires_in"), qint64(expiresIn)},
                  {QStringLiteral("scope"), QString::fromStdString(scope)}};
    if (!refreshToken.empty())
        o.insert(QStringLiteral("refresh_token"), QString::fromStdString(refreshToken));
    if (!idToken.empty())
        o.insert(QStringLiteral("id_token"), QString::fromStdString(idToken));
    return o;
}

// The subject is computed from m_settings and not from the moved-from parameter, which depends on
// m_settings being declared before m_subject. The signing key is random per instance, so ID tokens
// signed by an earlier instance don't verify against this one, while access and refresh tokens are
// database rows and survive a restart with the database.
TokenService::TokenService(Database &db, const ServiceClock &clock, IdentitySettings settings)
    : m_db(db), m_clock(clock), m_settings(std::move(settings)), m_subject(subjectFor(m_settings.username)),
      m_signingKey(randomToken(32))
{
}

// Can run on every start, since existing tables and indexes are kept. In tokens, family ties
// together everything descended from one sign-in, and code_hash names the code a token was bought
// with.
void TokenService::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS auth_codes(code_hash TEXT PRIMARY KEY, client_id TEXT NOT NULL,
            redirect_uri TEXT NOT NULL, challenge TEXT NOT NULL, subject TEXT NOT NULL, username TEXT NOT NULL,
            scope TEXT NOT NULL, nonce TEXT NOT NULL, expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE IF NOT EXISTS tokens(token_hash TEXT PRIMARY KEY, kind TEXT NOT NULL, subject TEXT NOT NULL,
            username TEXT NOT NULL, client_id TEXT NOT NULL, family TEXT NOT NULL, scope TEXT NOT NULL,
            expires_at INTEGER NOT NULL, state TEXT NOT NULL, code_hash TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS tokens_family ON tokens(family);
        CREATE INDEX IF NOT EXISTS tokens_subject ON tokens(subject);
    )");
}

// Stores what the later exchange must match (client, redirect URI, challenge) next to what it will
// grant (scope, nonce). The row starts with used = 0 through the column default.
std::string TokenService::issueCode(const CodeRequest &request)
{
    const std::string code = randomToken(kTokenBytes);
    auto lock = m_db.lock();
    auto st = m_db.prepare("INSERT INTO auth_codes(code_hash, client_id, redirect_uri, challenge, subject, username, "
                           "scope, nonce, expires_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    st.bind(1, sha256Hex(code)).bind(2, request.clientId).bind(3, request.redirectUri).bind(4, request.codeChallenge);
    st.bind(5, m_subject).bind(6, m_settings.username).bind(7, request.scope).bind(8, request.nonce);
    st.bind(9, m_clock.nowSeconds() + m_settings.codeTtl);
    st.run();
    return code;
}

// Trades a code for tokens. The lock is held from the lookup to the insert, so two simultaneous
// requests with one code can't both find it unused through this service.
std::variant<TokenGrant, OAuthError> TokenService::exchangeCode(const std::string &clientId, const std::string &code,
                                                                const std::string &redirectUri,
                                                                const std::string &verifier)
{
    const std::string codeHash = sha256Hex(code);
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT client_id, redirect_uri, challenge, scope, nonce, expires_at, used FROM auth_codes "
                           "WHERE code_hash = ?1");
    st.bind(1, codeHash);
    if (!st.step())
        return invalidGrant("unknown authorization code");
    const std::string codeClient = st.text(0), codeRedirect = st.text(1), challenge = st.text(2), scope = st.text(3),
                      nonce = st.text(4);
    const std::int64_t expiresAt = st.integer(5);
    const bool used = st.integer(6) != 0;
    // Tested ahead of expiry, client and verifier, so a repeated code withdraws its tokens even
    // when the repeat would have failed those checks as well.
    if (used) {
        // A code presented twice may have been stolen: what it bought is withdrawn too.
        m_db.prepare("UPDATE tokens SET state = 'revoked' WHERE code_hash = ?1").bind(1, codeHash).run();
        return invalidGrant("authorization code was already used");
    }
    // One attempt per code, whatever its outcome.
    m_db.prepare("UPDATE auth_codes SET used = 1 WHERE code_hash = ?1").bind(1, codeHash).run();
    // The expiry second itself is already too late: a code with expires_at 1000 works at 999 and
    // is refused at 1000. Tokens follow the same rule.
    if (expiresAt <= m_clock.nowSeconds())
        return invalidGrant("authorization code expired");
    if (codeClient != clientId)
        return invalidGrant("authorization code was issued to another client");
    if (codeRedirect != redirectUri)
        return invalidGrant("redirect_uri does not match the authorization request");
    // PKCE: the challenge stored at authorization must equal the base64url form of the verifier's
    // SHA-256. The digest is encoded from its raw bytes, not from hex text, as S256 demands.
    if (!wellFormedVerifier(verifier) || !constantTimeEquals(base64Url(sha256Raw(verifier)), challenge))
        return invalidGrant("code_verifier does not match the code_challenge");
    // A fresh random family starts a new session. The code's hash goes into the token rows so that
    // a second use of the code can find them.
    return issueTokens(clientId, scope, randomToken(16), codeHash, nonce);
}

// Replaces an active refresh token by a new grant in the same family. The kind condition keeps an
// access token from being accepted here.
std::variant<TokenGrant, OAuthError> TokenService::refresh(const std::string &clientId, const std::string &refreshToken,
                                                           const std::string &scope)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT client_id, family, scope, expires_at, state FROM tokens "
                           "WHERE token_hash = ?1 AND kind = 'refresh'");
    st.bind(1, sha256Hex(refreshToken));
    if (!st.step())
        return invalidGrant("unknown refresh token");
    const std::string tokenClient = st.text(0), family = st.text(1), grantedScope = st.text(2), state = st.text(4);
    const std::int64_t expiresAt = st.integer(3);
    // Comes before the expiry and client checks, so even an expired spent token, or one sent by
    // another client, ends its family.
    if (state == "rotated") {
        // Reuse of a spent refresh token: end the whole session, whoever holds it now.
        revokeFamily(family);
        return invalidGrant("refresh token was already used");
    }
    // Rotated tokens were handled above, so this catches those withdrawn by revoke, revokeSubject,
    // revokeFamily or a reused code.
    if (state != "active")
        return invalidGrant("refresh token was revoked");
    if (expiresAt <= m_clock.nowSeconds())
        return invalidGrant("refresh token expired");
    if (tokenClient != clientId)
        return invalidGrant("refresh token was issued to another client");
    std::string newScope = grantedScope;
    // An empty scope keeps the granted one; otherwise the request may narrow it but not widen it.
    // With "openid offline_access" granted, "openid" passes and "openid email" fails. Narrowing
    // away offline_access means the new grant carries no refresh token.
    if (!scope.empty()) {
        const auto granted = scopeSet(grantedScope);
        for (const std::string &s : scopeSet(scope))
            if (!granted.count(s))
                return OAuthError{400, "invalid_scope", "scope exceeds the original grant"};
        newScope = scope;
    }
    // Spent only after all checks have passed, so a request refused for its scope or client leaves
    // the token usable. Access tokens issued earlier in the family stay active until they expire
    // or are revoked.
    m_db.prepare("UPDATE tokens SET state = 'rotated' WHERE token_hash = ?1").bind(1, sha256Hex(refreshToken)).run();
    // No nonce is passed on, so an ID token issued on refresh has no nonce claim.
    return issueTokens(clientId, newScope, family, std::string(), std::string());
}

// An unknown token is ignored without an error, so the caller can't tell it from a revoked one.
void TokenService::revoke(const std::string &token)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT kind, family FROM tokens WHERE token_hash = ?1");
    st.bind(1, sha256Hex(token));
    if (!st.step())
        return;
    // A refresh token stands for the session and takes its access tokens with it; an access token
    // ends alone and leaves the session able to refresh.
    if (st.text(0) == "refresh")
        revokeFamily(st.text(1));
    else
        m_db.prepare("UPDATE tokens SET state = 'revoked' WHERE token_hash = ?1").bind(1, sha256Hex(token)).run();
}

// Ends every session of the user, across all clients and families. Rows are marked and not
// deleted, so later use is reported as revoked and not as unknown.
void TokenService::revokeSubject(const std::string &subject)
{
    auto lock = m_db.lock();
    m_db.prepare("UPDATE tokens SET state = 'revoked' WHERE subject = ?1").bind(1, subject).run();
}

// Returns the user or the first reason for refusal. A refresh token presented here counts as
// unknown because of the kind condition.
std::variant<Principal, std::string> TokenService::validateAccess(const std::string &token)
{
    if (token.empty())
        return std::string("missing access token");
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT subject, username, expires_at, state FROM tokens WHERE token_hash = ?1 AND kind = 'access'");
    st.bind(1, sha256Hex(token));
    if (!st.step())
        return std::string("unknown access token");
    if (st.text(3) != "active")
        return std::string("access token was revoked");
    if (st.integer(2) <= m_clock.nowSeconds())
        return std::string("access token expired");
    // The user comes from the token's row, as stored at issue, and not from the current settings.
    return Principal{st.text(0), st.text(1)};
}

// Shared last step of exchangeCode and refresh, which have done all the checking by now. It always
// stores an access token; the scope decides about the other two.
TokenGrant TokenService::issueTokens(const std::string &clientId, const std::string &scope, const std::string &family,
                                     const std::string &codeHash, const std::string &nonce)
{
    // Called with the database lock held.
    TokenGrant grant;
    grant.scope = scope;
    grant.expiresIn = m_settings.accessTokenTtl;
    grant.accessToken = randomToken(kTokenBytes);
    const std::int64_t now = m_clock.nowSeconds();
    auto insert = m_db.prepare("INSERT INTO tokens(token_hash, kind, subject, username, client_id, family, scope, "
                               "expires_at, state, code_hash) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'active', ?9)");
    // Both tokens go through one prepared statement. Without the reset, SQLite would refuse to
    // bind new values for the second row.
    auto store = [&](const std::string &token, const char *kind, std::int64_t expiresAt) {
        insert.bind(1, sha256Hex(token)).bind(2, std::string(kind)).bind(3, m_subject).bind(4, m_settings.username);
        insert.bind(5, clientId).bind(6, family).bind(7, scope).bind(8, expiresAt).bind(9, codeHash);
        insert.run();
        insert.reset();
    };
    store(grant.accessToken, "access", now + m_settings.accessTokenTtl);
    const auto scopes = scopeSet(scope);
    // Without offline_access no refresh token is made, and the session ends with its access token.
    if (scopes.count("offline_access")) {
        grant.refreshToken = randomToken(kTokenBytes);
        store(grant.refreshToken, "refresh", now + m_settings.refreshTokenTtl);
    }
    if (scopes.count("openid"))
        grant.idToken = idToken(clientId, nonce);
    return grant;
}

// Builds a signed JWT that is returned but not stored, so revoking a session doesn't reach it. It
// lives as long as the access token: issued at 1000 with a lifetime of 600, it carries exp 1600.
std::string TokenService::idToken(const std::string &clientId, const std::string &nonce) const
{
    const std::int64_t now = m_clock.nowSeconds();
    QJsonObject claims{{QStringLiteral("iss"), QString::fromStdString(m_settings.issuer)},
                       {QStringLiteral("sub"), QString::fromStdString(m_subject)},
                       {QStringLiteral("aud"), QString::fromStdString(clientId)},
                       {QStringLiteral("iat"), qint64(now)},
                       {QStringLiteral("exp"), qint64(now + m_settings.accessTokenTtl)},
                       {QStringLiteral("preferred_username"), QString::fromStdString(m_settings.username)},
                       {QStringLiteral("name"), QString::fromStdString(m_settings.displayName)},
                       {QStringLiteral("email"), QString::fromStdString(m_settings.email)},
                       {QStringLiteral("email_verified"), true}};
    if (!nonce.empty())
        claims.insert(QStringLiteral("nonce"), QString::fromStdString(nonce));
    // The signature covers this exact encoded text, so the same string must be both signed and
    // sent; encoding the claims a second time could produce different bytes.
    const std::string signingInput =
        jsonSegment(QJsonObject{{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}})
        + '.' + jsonSegment(claims);
    return signingInput + '.' + base64Url(hmacSha256(m_signingKey, signingInput));
}

// Covers access and refresh tokens alike, including those already rotated, which from then on are
// refused as revoked.
void TokenService::revokeFamily(const std::string &family)
{
    // Called with the database lock held.
    m_db.prepare("UPDATE tokens SET state = 'revoked' WHERE family = ?1").bind(1, family).run();
}

} // namespace wavelorn::devservice
