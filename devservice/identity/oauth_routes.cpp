/*
 * Serves the authorization code flow with PKCE, along with token refresh, revocation, the
 * discovery document and two account pages. A GET to the authorize route checks the request, then
 * either approves it at once or shows a sign-in form that posts the same fields back. The POST
 * checks them again and redirects to the app with a code or an error. The app then trades the code
 * at the token route. TokenService issues and exchanges the codes and tokens, while the code here
 * validates input and shapes the answers.
 */
#include "identity/oauth_routes.h"

#include "core/secrets.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "identity/redirect_uri.h"
#include "identity/token_service.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <map>
#include <set>

namespace wavelorn::devservice {

namespace {

using Fields = std::map<std::string, std::string>;

// The scopes an authorization request may ask for. The discovery document spells out the same list
// by hand, so a change here needs one there.
const std::set<std::string> kScopes{"openid", "profile", "email", "offline_access"};
// The only query parameters kept from a GET. The sign-in form carries just these on to the POST,
// so a new parameter that approve needs must be added here as well.
const char *kAuthorizeFields[] = {"client_id", "response_type", "redirect_uri", "scope", "state",
                                  "code_challenge", "code_challenge_method", "nonce"};

// A posted form keeps every key it holds, including "action", and the last value of a repeated key
// wins.
Fields authorizeFields(const httplib::Request &req, bool fromBody)
{
    Fields fields;
    if (fromBody) {
        for (const auto &[key, value] : parseForm(req.body))
            fields[key] = value;
    } else {
        for (const char *name : kAuthorizeFields)
            if (req.has_param(name))
                fields[name] = req.get_param_value(name);
    }
    return fields;
}

// Missing and empty fields both read as an empty string. Where the difference matters, as for
// "state", callers ask count instead.
std::string field(const Fields &fields, const char *name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// Escapes the title but inserts the body as markup, so callers must escape any value they put into
// it.
std::string page(const std::string &title, const std::string &body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title)
        + "</title><style>body{font-family:sans-serif;max-width:32em;margin:3em auto;padding:0 1em}"
          "button{font-size:1em;padding:.5em 1.2em;margin-right:.5em}</style></head><body>"
        + body + "</body></html>";
}

// Sends the browser to the redirect_uri in the fields, so call it only after checkAuthorizeRequest
// has accepted that address.
void redirectWithError(httplib::Response &res, const Fields &f, const std::string &error, const std::string &why)
{
    std::vector<std::pair<std::string, std::string>> params{{"error", error}, {"error_description", why}};
    // The state goes back whenever it was sent, even empty, so that the app can match the answer
    // to its request.
    if (f.count("state"))
        params.emplace_back("state", field(f, "state"));
    res.set_redirect(withQuery(field(f, "redirect_uri"), params), 302);
}

// Checks an authorization request. Problems with the client or its redirect URI are shown here
// (RFC 6749 §4.1.2.1: never redirect to an unverified address); the others go back to the app.
bool checkAuthorizeRequest(const Fields &f, const IdentitySettings &settings, httplib::Response &res)
{
    // A false return means the answer is already written and the caller must simply return. The
    // client and redirect checks have to stay ahead of the others, which answer through the
    // redirect URI.
    if (field(f, "client_id") != settings.clientId) {
        sendHtml(res, 400, page("Unknown client", "<h2>Unknown client</h2><p>This application is not registered.</p>"));
        return false;
    }
    if (!isLoopbackRedirect(field(f, "redirect_uri"))) {
        sendHtml(res, 400, page("Invalid redirect", "<h2>Invalid redirect URI</h2><p>Only loopback addresses "
                                                    "(http://127.0.0.1:{port}/...) are accepted.</p>"));
        return false;
    }
    if (field(f, "response_type") != "code") {
        redirectWithError(res, f, "unsupported_response_type", "only the code flow is supported");
        return false;
    }
    // A SHA-256 digest has 256 bits, and base64url at 6 bits a character without padding makes
    // that 43 characters.
    static const QRegularExpression challengePattern(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    if (!challengePattern.match(QString::fromStdString(field(f, "code_challenge"))).hasMatch()) {
        redirectWithError(res, f, "invalid_request", "a code_challenge (PKCE) is required");
        return false;
    }
    // RFC 7636 reads an omitted method as "plain", so a request without one is refused here too.
    if (field(f, "code_challenge_method") != "S256") {
        redirectWithError(res, f, "invalid_request", "code_challenge_method must be S256");
        return false;
    }
    // Skipping empty parts lets doubled spaces and an empty scope pass; approve fills in the empty
    // one. The first unknown scope ends the check.
    for (const QString &scope : QString::fromStdString(field(f, "scope")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!kScopes.count(scope.toStdString())) {
            redirectWithError(res, f, "invalid_scope", "unknown scope " + scope.toStdString());
            return false;
        }
    }
    return true;
}

// Expects fields that checkAuthorizeRequest has accepted. The code is issued together with the
// redirect URI and challenge, and the token route later hands the matching redirect_uri and
// code_verifier to exchangeCode.
void approve(const Fields &f, TokenService &tokens, httplib::Response &res)
{
    std::string scope = field(f, "scope");
    if (scope.empty())
        scope = "openid";
    const std::string code = tokens.issueCode(
        CodeRequest{field(f, "client_id"), field(f, "redirect_uri"), field(f, "code_challenge"), scope, field(f, "nonce")});
    std::vector<std::pair<std::string, std::string>> params{{"code", code}};
    if (f.count("state"))
        params.emplace_back("state", field(f, "state"));
    res.set_redirect(withQuery(field(f, "redirect_uri"), params), 302);
}

std::string signInPage(const Fields &f, const IdentitySettings &settings)
{
    // The whole request travels through the page as hidden inputs, so nothing has to be remembered
    // between the GET and the POST. Keys and values are both escaped because they end up inside
    // quoted attributes.
    std::string hidden;
    for (const auto &[key, value] : f)
        hidden += "<input type=\"hidden\" name=\"" + escapeHtml(key) + "\" value=\"" + escapeHtml(value) + "\">";
    // A browser submits only the button that was pressed, so "action" arrives as either "approve"
    // or "deny".
    return page("Sign in · Wavelorn development",
                "<h2>Sign in to Wavelorn</h2><p>Development identity provider. Continue as <b>"
                    + escapeHtml(settings.displayName) + "</b> (" + escapeHtml(settings.username) + ", "
                    + escapeHtml(settings.email) + ")?</p><form method=\"post\" action=\"/oauth/v2/authorize\">" + hidden
                    + "<button type=\"submit\" name=\"action\" value=\"approve\" id=\"approve\">Sign in</button>"
                      "<button type=\"submit\" name=\"action\" value=\"deny\" id=\"deny\">Cancel</button></form>");
}

// Uses the error's own JSON form instead of sendError, since OAuth clients expect the fields of
// the standard. Callers may add headers afterwards, as handleToken does for Basic.
void sendOAuthError(httplib::Response &res, const OAuthError &error)
{
    sendJson(res, error.status, error.toJson());
    res.set_header("Cache-Control", "no-store");
    res.set_header("Pragma", "no-cache");
}

// The client of a token request: "client_id" in the form, or HTTP Basic with an empty secret.
std::string clientOf(const httplib::Request &req, const std::vector<std::pair<std::string, std::string>> &form,
                     bool &usedBasic)
{
    usedBasic = false;
    const std::string header = req.get_header_value("Authorization");
    // A Basic header takes precedence, and a client_id in the form is then ignored. The 6 below is
    // the length of "Basic ".
    if (header.rfind("Basic ", 0) == 0) {
        usedBasic = true;
        const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(header.substr(6)));
        // The id is cut at the first colon before percent-decoding, so an encoded colon stays part
        // of it: "abc%3Ad:" gives "abc:d".
        return QByteArray::fromPercentEncoding(decoded.left(decoded.indexOf(':'))).toStdString();
    }
    return formValue(form, "client_id");
}

// Checks the content type, then the client, then the fields of the grant, and only then calls the
// token service. Each way out writes exactly one answer.
void handleToken(TokenService &tokens, const httplib::Request &req, httplib::Response &res)
{
    // Only the start is compared, so a suffix such as "; charset=utf-8" is accepted.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
        return sendOAuthError(res, {400, "invalid_request", "the body must be application/x-www-form-urlencoded"});
    const auto form = parseForm(req.body);
    bool usedBasic = false;
    const std::string client = clientOf(req, form, usedBasic);
    if (client != tokens.settings().clientId) {
        sendOAuthError(res, {401, "invalid_client", client.empty() ? "client_id is missing" : "unknown client"});
        // RFC 6749 asks for this challenge when the client identified itself through the
        // Authorization header; a client_id from the form gets the plain 401.
        if (usedBasic)
            res.set_header("WWW-Authenticate", "Basic realm=\"wavelorn\"");
        return;
    }
    const std::string grantType = formValue(form, "grant_type");
    // Starts out holding a default TokenGrant, so a branch that does not return must assign it, or
    // the code below would answer 200 with an empty grant.
    std::variant<TokenGrant, OAuthError> outcome;
    if (grantType == "authorization_code") {
        // An empty value counts as missing, and the message names the first one found in this
        // order.
        for (const char *name : {"code", "redirect_uri", "code_verifier"})
            if (formValue(form, name).empty())
                return sendOAuthError(res, {400, "invalid_request", std::string(name) + " is missing"});
        outcome = tokens.exchangeCode(client, formValue(form, "code"), formValue(form, "redirect_uri"),
                                      formValue(form, "code_verifier"));
    } else if (grantType == "refresh_token") {
        if (formValue(form, "refresh_token").empty())
            return sendOAuthError(res, {400, "invalid_request", "refresh_token is missing"});
        // The scope is optional here, and an omitted one is passed on as an empty string.
        outcome = tokens.refresh(client, formValue(form, "refresh_token"), formValue(form, "scope"));
    } else if (grantType.empty()) {
        return sendOAuthError(res, {400, "invalid_request", "grant_type is missing"});
    } else {
        return sendOAuthError(res, {400, "unsupported_grant_type", "grant_type " + grantType.substr(0, 40) + " is not supported"});
    }
    if (const auto *error = std::get_if<OAuthError>(&outcome))
        return sendOAuthError(res, *error);
    sendJson(res, 200, std::get<TokenGrant>(outcome).toJson());
    res.set_header("Cache-Control", "no-store");
    res.set_header("Pragma", "no-cache");
}

// The handlers hold their own copies of the settings, taken when the routes are added, so later
// changes to the settings do not reach these pages.
void addAccountPages(Router &router, const IdentitySettings &settings)
{
    router.add("GET", "/ui/console/users/me", [settings](const auto &req, auto &res, const auto &) {
        // Any other id, or none, gives the general account page.
        const bool security = req.get_param_value("id") == "security";
        const std::string who = escapeHtml(settings.displayName) + " (" + escapeHtml(settings.username) + ")";
        sendHtml(res, 200,
                 security ? page("Security settings", "<h2>Security settings</h2><p>" + who
                                                          + "</p><p>Two-factor authentication: off (development "
                                                            "provider).</p><p>Active sessions are managed by the service.</p>")
                          : page("Your account", "<h2>Your account</h2><p>" + who + "</p><p>" + escapeHtml(settings.email)
                                                     + "</p>"));
    });
    router.add("GET", "/ui/console/users/me/password", [settings](const auto &, auto &res, const auto &) {
        sendHtml(res, 200, page("Change password", "<h2>Change password</h2><p>The development user "
                                                       + escapeHtml(settings.username)
                                                       + " signs in without a password; there is nothing to change.</p>"));
    });
}

} // namespace

// The handlers keep a reference to tokens, so it must outlive the router they are added to.
void addOAuthRoutes(Router &router, TokenService &tokens)
{
    router.add("GET", "/oauth/v2/authorize", [&tokens](const auto &req, auto &res, const auto &) {
        const Fields f = authorizeFields(req, false);
        if (!checkAuthorizeRequest(f, tokens.settings(), res))
            return;
        // Skips the sign-in page but not the checks above, so a bad request fails the same way in
        // both modes.
        if (tokens.settings().autoApprove)
            return approve(f, tokens, res);
        sendHtml(res, 200, signInPage(f, tokens.settings()));
    });

    router.add("POST", "/oauth/v2/authorize", [&tokens](const auto &req, auto &res, const auto &) {
        Fields f = authorizeFields(req, true);
        const std::string action = field(f, "action");
        // The pressed button is not part of the authorization request, so it is taken out before
        // the fields are used as one.
        f.erase("action");
        // The fields come back from the browser, and a POST can arrive without any GET before it,
        // so the earlier check does not count here.
        if (!checkAuthorizeRequest(f, tokens.settings(), res))
            return;
        // Anything but "approve", a missing action included, counts as a cancelled sign-in.
        if (action != "approve")
            return redirectWithError(res, f, "access_denied", "the user cancelled the sign-in");
        approve(f, tokens, res);
    });

    router.add("POST", "/oauth/v2/token", [&tokens](const auto &req, auto &res, const auto &) { handleToken(tokens, req, res); });

    // RFC 7009: answers 200 whether or not the token was known.
    router.add("POST", "/oauth/v2/revoke", [&tokens](const auto &req, auto &res, const auto &) {
        const auto form = parseForm(req.body);
        if (formValue(form, "token").empty())
            return sendOAuthError(res, {400, "invalid_request", "token is missing"});
        tokens.revoke(formValue(form, "token"));
        sendJson(res, 200, QJsonObject{});
    });

    router.add("GET", "/.well-known/openid-configuration", [&tokens](const auto &, auto &res, const auto &) {
        // The endpoint addresses are the issuer with a path appended, so the issuer must not end
        // in a slash. The paths repeat those of the routes above and have to change with them.
        const QString issuer = qs(tokens.settings().issuer);
        sendJson(res, 200,
                 QJsonObject{{QStringLiteral("issuer"), issuer},
                             {QStringLiteral("authorization_endpoint"), issuer + QStringLiteral("/oauth/v2/authorize")},
                             {QStringLiteral("token_endpoint"), issuer + QStringLiteral("/oauth/v2/token")},
                             {QStringLiteral("revocation_endpoint"), issuer + QStringLiteral("/oauth/v2/revoke")},
                             {QStringLiteral("response_types_supported"), QJsonArray{QStringLiteral("code")}},
                             {QStringLiteral("grant_types_supported"),
                              QJsonArray{QStringLiteral("authorization_code"), QStringLiteral("refresh_token")}},
                             {QStringLiteral("code_challenge_methods_supported"), QJsonArray{QStringLiteral("S256")}},
                             {QStringLiteral("token_endpoint_auth_methods_supported"), QJsonArray{QStringLiteral("none")}},
                             {QStringLiteral("scopes_supported"),
                              QJsonArray{QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"),
                                         QStringLiteral("offline_access")}}});
    });

    addAccountPages(router, tokens.settings());
}

} // namespace wavelorn::devservice
