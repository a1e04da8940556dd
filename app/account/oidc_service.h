#pragma once

#include "account/oidc_tokens.h"
#include "api/http_client.h"
#include "core/scheduler.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace wavelorn {

class UrlLauncher;

// Where the identity provider lives and who this app is to it (build settings).
struct OidcSettings
{
    QString baseUrl; // without a trailing slash
    QString clientId;
    QStringList scopes;

    QUrl authorizeEndpoint() const { return QUrl(baseUrl + QStringLiteral("/oauth/v2/authorize")); }
    QUrl tokenEndpoint() const { return QUrl(baseUrl + QStringLiteral("/oauth/v2/token")); }
    friend bool operator==(const OidcSettings &, const OidcSettings &) = default;
};

// The OpenID Connect protocol of a native app: authorization code with PKCE through a loopback
// redirect, and the refresh grant.
class OidcService
{
    Q_DECLARE_TR_FUNCTIONS(OidcService)

public:
    OidcService(OidcSettings settings, std::shared_ptr<HttpClient> http, std::shared_ptr<UrlLauncher> browser,
                std::shared_ptr<Scheduler> scheduler);

    // Opens the browser at the authorize page and waits for its redirect to this machine.
    QCoro::Task<OidcTokens> login();
    // A refresh grant; an answer without a refresh token keeps the one that was sent.
    QCoro::Task<OidcTokens> refresh(QString refreshToken);

    const OidcSettings &settings() const { return m_settings; }

    // The wait for the browser ends after this long without any request.
    static constexpr Duration callbackIdleLimit = 300s;

    static QByteArray successPage();
    // The provider's error text is echoed HTML-escaped: it comes from a URL anyone can craft.
    static QByteArray failurePage(const QString &error);

private:
    QCoro::Task<HttpResponse> postForm(QList<std::pair<QString, QString>> fields);

    OidcSettings m_settings;
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<UrlLauncher> m_browser;
    std::shared_ptr<Scheduler> m_scheduler;
};

// base64url without "=" padding, as PKCE and the state use it.
QByteArray base64UrlNoPadding(const QByteArray &bytes);
// n bytes of the system's cryptographically secure random source.
QByteArray secureRandomBytes(int n);
// The S256 code challenge of a verifier.
QByteArray pkceChallenge(const QByteArray &verifier);

} // namespace wavelorn
