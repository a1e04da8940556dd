/*
 * Runs the sign-in of a native app and the later renewal of its tokens. login() starts a loopback
 * listener, sends the browser to the authorize page with a fresh state and code challenge, and
 * waits for the redirect that carries a code or an error. It then trades the code and the verifier
 * for tokens through postForm(), which refresh() uses too. The listener must be bound before the
 * browser opens, because its port is part of the redirect address.
 */
#include "account/oidc_service.h"

#include "account/loopback_listener.h"
#include "core/errors.h"
#include "platform/platform_services.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace wavelorn {

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Names and values are encoded separately, so separators inside them survive: ("scope", "a b") and
// ("x", "1&2") give "scope=a%20b&x=1%262". The same form serves the authorize query and the token
// request's body.
QByteArray encodeForm(const Fields &fields)
{
    QByteArray encoded;
    for (const auto &[name, value] : fields) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// Percent escapes are fully decoded; a missing name gives an empty string, so callers that must
// tell missing from empty ask hasQueryItem() first.
QString queryValue(const QUrlQuery &query, const QString &name)
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// The result needs no escaping in a URL. 32 bytes give 43 characters and 16 bytes give 22.
QByteArray base64UrlNoPadding(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray secureRandomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator *source = QRandomGenerator::system();
    // Each byte is drawn from 0 to 255, and the loop overwrites the whole uninitialized buffer. n
    // must not be negative.
    for (char &byte : bytes)
        byte = char(source->bounded(256));
    return bytes;
}

// Hashes the verifier's base64url text, not the random bytes behind it, because that text is what
// the token endpoint receives and hashes. The raw 32-byte digest becomes 43 characters.
QByteArray pkceChallenge(const QByteArray &verifier)
{
    return base64UrlNoPadding(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
}

OidcService::OidcService(OidcSettings settings, std::shared_ptr<HttpClient> http, std::shared_ptr<UrlLauncher> browser,
                         std::shared_ptr<Scheduler> scheduler)
    : m_settings(std::move(settings)), m_http(std::move(http)), m_browser(std::move(browser)), m_scheduler(std::move(scheduler))
{
}

QByteArray OidcService::successPage()
{
    return "<html><body><h2>Authentication successful</h2><p>You can close this tab and return to Wavelorn.</p>"
           "<script>window.close();</script></body></html>";
}

QByteArray OidcService::failurePage(const QString &error)
{
    const QString shown = error.isEmpty() ? QStringLiteral("Unknown error") : error.toHtmlEscaped();
    return "<html><body><h2>Authentication failed</h2><p>" + shown.toUtf8() + "</p></body></html>";
}

// Takes the fields by value so that the coroutine owns them. The status is not looked at here;
// login() and refresh() each check for 200 and raise their own message.
QCoro::Task<HttpResponse> OidcService::postForm(Fields fields)
{
    HttpRequest request;
    request.method = "POST";
    request.url = m_settings.tokenEndpoint();
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.headers.set("Accept", "application/json");
    request.body = encodeForm(fields);
    co_return co_await m_http->send(std::move(request));
}

QCoro::Task<OidcTokens> OidcService::login()
{
    // Owned by this frame: whatever way the flow ends, the listener goes with it.
    auto listener = std::make_unique<LoopbackListener>();
    if (!listener->listen())
        throw AppError(tr("Could not start the sign-in listener"));
    // The token exchange sends this same text again, since the protocol requires both redirect
    // addresses to match.
    const QString redirectUri = QStringLiteral("http://localhost:%1").arg(listener->port());
    // The verifier stays in this frame until the exchange; the browser only gets its challenge. An
    // intercepted code is therefore of no use without it.
    const QByteArray verifier = base64UrlNoPadding(secureRandomBytes(32));
    const QByteArray state = base64UrlNoPadding(secureRandomBytes(16));

    const Fields authorize{{QStringLiteral("client_id"), m_settings.clientId},
                           {QStringLiteral("response_type"), QStringLiteral("code")},
                           {QStringLiteral("redirect_uri"), redirectUri},
                           {QStringLiteral("scope"), m_settings.scopes.join(QLatin1Char(' '))},
                           {QStringLiteral("state"), text(state)},
                           {QStringLiteral("code_challenge"), text(pkceChallenge(verifier))},
                           {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
    QUrl url = m_settings.authorizeEndpoint();
    // The query is already percent-encoded, so strict mode takes it as it stands instead of trying
    // to correct it.
    url.setQuery(QString::fromLatin1(encodeForm(authorize)), QUrl::StrictMode);
    // A missing launcher is treated like one that could not open the page.
    if (!m_browser || !m_browser->open(url)) {
        listener->close();
        throw AppError(tr("Could not open browser for authentication"));
    }

    std::optional<QString> code;
    std::optional<QString> receivedState;
    while (true) {
        const Duration idle = callbackIdleLimit;
        // The limit starts anew with each pass. If an icon request arrives after 200 s, the wait
        // can last until 500 s after the start.
        const std::optional<LoopbackRequest> request = co_await listener->nextRequest(*m_scheduler, idle);
        if (!request)
            break;
        const QUrlQuery &query = request->query;
        const bool hasCode = query.hasQueryItem(QStringLiteral("code"));
        const bool hasError = query.hasQueryItem(QStringLiteral("error"));
        if (!hasCode && !hasError) {
            // The browser's own requests (an icon) get nothing, and the wait goes on.
            listener->respond(*request, 404, "text/plain", "not found");
            continue;
        }
        // An empty "code=" ends the wait but leaves code unset, so it gets the failure page and
        // raises below. When a code and an error both arrive, the code decides.
        if (hasCode && !queryValue(query, QStringLiteral("code")).isEmpty())
            code = queryValue(query, QStringLiteral("code"));
        if (query.hasQueryItem(QStringLiteral("state")))
            receivedState = queryValue(query, QStringLiteral("state"));
        listener->respond(*request, 200, "text/html",
                          code ? successPage() : failurePage(queryValue(query, QStringLiteral("error"))));
        break;
    }
    listener->close();

    if (!code) {
        throw AppError(tr("Authentication failed: %1")
                           .arg(receivedState ? QStringLiteral("no code received") : QStringLiteral("timed out")));
    }
    // An absent state never equals the expected text, so a redirect without one is refused as
    // well. This has to come before the exchange, so that a code from some other sign-in is not
    // redeemed.
    if (receivedState != text(state))
        throw AppError(tr("Authentication failed: state mismatch"));

    // Built before the wait: g++ 12 mishandles temporaries inside co_await expressions.
    Fields exchange{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("client_id"), m_settings.clientId},
                    {QStringLiteral("code"), *code},
                    {QStringLiteral("redirect_uri"), redirectUri},
                    {QStringLiteral("code_verifier"), text(verifier)}};
    const HttpResponse response = co_await postForm(std::move(exchange));
    if (response.status != 200)
        throw HttpError(response.status, QStringLiteral("Token exchange failed: %1").arg(text(response.body)));
    co_return OidcTokens::fromTokenResponse(response.body, m_scheduler->clock());
}

QCoro::Task<OidcTokens> OidcService::refresh(QString refreshToken)
{
    Fields grant{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                 {QStringLiteral("client_id"), m_settings.clientId},
                 {QStringLiteral("refresh_token"), refreshToken}};
    const HttpResponse response = co_await postForm(std::move(grant));
    if (response.status != 200)
        throw HttpError(response.status, QStringLiteral("Token refresh failed: %1").arg(text(response.body)));
    OidcTokens tokens = OidcTokens::fromTokenResponse(response.body, m_scheduler->clock());
    // Only an absent or null token is filled in; a new one from the provider replaces the old. The
    // caller can thus store the result as a whole.
    if (!tokens.refreshToken)
        tokens.refreshToken = refreshToken;
    co_return tokens;
}

} // namespace wavelorn
