/*
 * Registers the endpoints that open and close a listener's account, both taking the subject from
 * the request's sign-in and not from its body. A second registration is answered with the account
 * that already exists. Deletion removes the account first, then the listener's data in the other
 * stores, and revokes the tokens last. The handlers keep references to the stores and the token
 * service, so these must outlive the router.
 */
#include "account/account_routes.h"

#include "account/account_store.h"
#include "account/bearer_auth.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "mystations/my_stations_store.h"
#include "recordings/recordings_store.h"

namespace wavelorn::devservice {

namespace {

QJsonObject accountJson(const Account &account)
{
    return QJsonObject{{QStringLiteral("user_id"), qs(account.userId)}, {QStringLiteral("username"), qs(account.username)}};
}

} // namespace

void addAccountRoutes(Router &router, AccountStore &accounts, MyStationsStore &stations, RecordingsStore &recordings,
                      TokenService &tokens, std::function<void(const std::string &subject)> alsoForget)
{
    router.add("POST", "/api/register-oidc", [&accounts, &tokens](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        jsonBody(req);
        if (const auto created = accounts.create(user.subject, user.username)) {
            sendJson(res, 201, accountJson(*created));
            return;
        }
        // Clients look for "409" in the message to tell "already registered" from a failure.
        QJsonObject body = accountJson(accounts.find(user.subject).value_or(Account{}));
        body.insert(QStringLiteral("error"), QStringLiteral("409: user already registered"));
        sendJson(res, 409, body);
    });

    router.add("DELETE", "/api/account", [&accounts, &stations, &recordings, &tokens, alsoForget](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        // Looked up before the removal, because the reply still needs the user id once the account
        // is gone.
        const auto account = accounts.find(user.subject);
        if (!account || !accounts.remove(user.subject))
            throw ApiError(404, "no account for this sign-in");
        stations.removeAll(user.subject);
        recordings.removeAll(user.subject);
        // The default argument is an empty std::function, and calling one throws.
        if (alsoForget)
            alsoForget(user.subject);
        // The sign-in identity goes with the account: every session of it ends now.
        tokens.revokeSubject(user.subject);
        sendJson(res, 200, QJsonObject{{QStringLiteral("deleted"), true}, {QStringLiteral("user_id"), qs(account->userId)}});
    });
}

} // namespace wavelorn::devservice
