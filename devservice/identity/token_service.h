#pragma once

#include "core/database.h"
#include "core/service_clock.h"
#include "identity/identity_settings.h"

#include <QJsonObject>

#include <string>
#include <variant>

namespace wavelorn::devservice {

// An error answer of the token endpoint (RFC 6749 §5.2).
struct OAuthError
{
    int status = 400;
    std::string error;
    std::string description;
    QJsonObject toJson() const;
};

struct TokenGrant
{
    std::string accessToken;
    std::string refreshToken; // empty without offline_access
    std::string idToken;      // empty without openid
    std::string scope;
    std::int64_t expiresIn = 0;
    QJsonObject toJson() const;
};

struct Principal
{
    std::string subject;
    std::string username;
};

struct CodeRequest
{
    std::string clientId;
    std::string redirectUri;
    std::string codeChallenge;
    std::string scope;
    std::string nonce;
};

// Authorization codes, access and refresh tokens of the development identity provider. Every
// code and token is random (256 bits from the system CSPRNG) and stored only as its SHA-256.
// Refresh tokens rotate; presenting a spent one revokes its whole family.
class TokenService
{
public:
    TokenService(Database &db, const ServiceClock &clock, IdentitySettings settings);

    void createSchema();
    const IdentitySettings &settings() const { return m_settings; }

    std::string issueCode(const CodeRequest &request);
    std::variant<TokenGrant, OAuthError> exchangeCode(const std::string &clientId, const std::string &code,
                                                      const std::string &redirectUri, const std::string &verifier);
    std::variant<TokenGrant, OAuthError> refresh(const std::string &clientId, const std::string &refreshToken,
                                                 const std::string &scope);
    void revoke(const std::string &token);
    void revokeSubject(const std::string &subject);
    // The user of a valid access token, or why it is not valid.
    std::variant<Principal, std::string> validateAccess(const std::string &token);

private:
    TokenGrant issueTokens(const std::string &clientId, const std::string &scope, const std::string &family,
                           const std::string &codeHash, const std::string &nonce);
    std::string idToken(const std::string &clientId, const std::string &nonce) const;
    void revokeFamily(const std::string &family);

    Database &m_db;
    const ServiceClock &m_clock;
    IdentitySettings m_settings;
    std::string m_subject;
    std::string m_signingKey;
};

} // namespace wavelorn::devservice
