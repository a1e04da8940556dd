#pragma once

#include "api/http_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <memory>
#include <optional>

namespace wavelorn {

// The service's answer to a registration.
class RegisterResponse
{
    Q_GADGET
    Q_PROPERTY(QString userId MEMBER userId CONSTANT)
    Q_PROPERTY(QString username READ usernameText CONSTANT)
public:
    QString userId;                  // "user_id", required
    std::optional<QString> username; // "username", may be absent

    // Raises FormatError without a "user_id" text.
    static RegisterResponse fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString usernameText() const { return username.value_or(QString()); }

    friend bool operator==(const RegisterResponse &, const RegisterResponse &) = default;
};

// The account client of the service. Unlike the ...Api clients it has its own request rules:
// JSON in and out, no time limit, and errors carrying the server's own message. It sends through
// a plain client (never the refreshing one: it is what sign-in and refresh themselves use), with
// a bearer token that sign-in and refresh set and sign-out removes.
class SyncApi
{
public:
    SyncApi(QString baseUrl, std::shared_ptr<HttpClient> client);

    const QString &baseUrl() const { return m_baseUrl; }
    const std::optional<QString> &bearerToken() const { return m_bearerToken; }
    void setBearerToken(QString token) { m_bearerToken = std::move(token); }
    void removeBearerToken() { m_bearerToken.reset(); }

    // "GET" and "DELETE" without a body, "POST" with the body when given; any other method
    // raises "Unsupported method: {method}" before anything is sent. A 2xx body is decoded as
    // JSON (an empty one gives null); any other status raises HttpError with the body's
    // "message" text, else its "error" text, else "HTTP {status}".
    QCoro::Task<QJsonValue> request(QByteArray method, QString path,
                                    std::optional<QJsonDocument> body = std::nullopt) const;

    // POST /api/register-oidc with {}. A registered user may get 409; callers decide.
    QCoro::Task<RegisterResponse> registerOidc() const;
    // DELETE /api/account.
    QCoro::Task<> deleteAccount() const;

    // The message of a refused request, by the rules above.
    static QString errorMessage(int status, const QByteArray &body);

private:
    QString m_baseUrl;
    std::shared_ptr<HttpClient> m_client;
    std::optional<QString> m_bearerToken;
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::RegisterResponse)
