/*
 * Talks to the account service over JSON. registerOidc and deleteAccount both go through request,
 * which builds the headers, sends through the shared client and turns the answer into a JSON value
 * or an exception. RegisterResponse then checks and unpacks the registration answer. The bearer
 * token is read when a request starts, so it has to be set before the call that needs it.
 */
#include "account/sync_api.h"

#include "core/errors.h"

#include <QJsonArray>

namespace wavelorn {

RegisterResponse RegisterResponse::fromJson(const QJsonObject &json)
{
    // A missing key yields an undefined value, so absent, null and numeric ids all fail this one
    // test.
    const QJsonValue userId = json.value(QLatin1String("user_id"));
    if (!userId.isString())
        throw FormatError(QStringLiteral("registration answer has no \"user_id\" text"));
    RegisterResponse response;
    response.userId = userId.toString();
    // Absent and null both leave the name unset. Another type, such as a number, rejects the whole
    // answer.
    const QJsonValue username = json.value(QLatin1String("username"));
    if (username.isString())
        response.username = username.toString();
    else if (!username.isUndefined() && !username.isNull())
        throw FormatError(QStringLiteral("registration answer has a \"username\" that is not a text"));
    return response;
}

QJsonObject RegisterResponse::toJson() const
{
    QJsonObject json{{QStringLiteral("user_id"), userId}};
    // An unset name is left out rather than written as null, while a name set to "" is still
    // written.
    if (username)
        json.insert(QStringLiteral("username"), *username);
    return json;
}

SyncApi::SyncApi(QString baseUrl, std::shared_ptr<HttpClient> client)
    : m_baseUrl(std::move(baseUrl)), m_client(std::move(client))
{
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QString SyncApi::errorMessage(int status, const QByteArray &body)
{
    // Used when the body is empty, is not JSON, is not an object or holds no usable text, so a
    // refusal still gets a message.
    const QString fallback = QStringLiteral("HTTP %1").arg(status);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fallback;
    const QJsonObject object = document.object();
    // The first of the two keys that is present decides, whatever its type.
    QJsonValue chosen = object.value(QLatin1String("message"));
    // Null counts as absent: {"message":null,"error":"gone"} gives "gone".
    // {"message":5,"error":"gone"} gives the fallback, because the number already decided.
    if (chosen.isUndefined() || chosen.isNull())
        chosen = object.value(QLatin1String("error"));
    return chosen.isString() ? chosen.toString() : fallback;
}

QCoro::Task<QJsonValue> SyncApi::request(QByteArray method, QString path, std::optional<QJsonDocument> body) const
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(m_baseUrl + path);
    request.headers = HttpHeaders{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    if (m_bearerToken)
        request.headers.set("Authorization", "Bearer " + m_bearerToken->toUtf8());
    // The comparison is case-sensitive, so "post" is refused. A body passed with GET or DELETE is
    // dropped without an error.
    if (method == "POST") {
        if (body)
            request.body = body->toJson(QJsonDocument::Compact);
    } else if (method != "GET" && method != "DELETE") {
        throw AppError(QStringLiteral("Unsupported method: %1").arg(QString::fromLatin1(method)));
    }
    // No time limit: registration and deletion take as long as the service needs.
    request.timeLimit = std::nullopt;

    // The local copy keeps the client alive while the request is suspended. After the await only
    // locals and a static method are used, so this object is no longer touched.
    const std::shared_ptr<HttpClient> client = m_client;
    const HttpResponse response = co_await client->send(std::move(request));
    if (!response.isSuccess())
        throw HttpError(response.status, errorMessage(response.status, response.body));
    // A success without content, or with only whitespace, would fail as JSON, so it is answered as
    // null first.
    if (response.body.trimmed().isEmpty())
        co_return QJsonValue(QJsonValue::Null);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("Invalid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (document.isObject())
        co_return QJsonValue(document.object());
    if (document.isArray())
        co_return QJsonValue(document.array());
    co_return QJsonValue(QJsonValue::Null);
}

QCoro::Task<RegisterResponse> SyncApi::registerOidc() const
{
    const QByteArray method = "POST";
    const QString path = QStringLiteral("/api/register-oidc");
    const std::optional<QJsonDocument> body = QJsonDocument(QJsonObject());
    // A refusal such as 409 leaves here as HttpError before the answer is looked at.
    const QJsonValue answer = co_await request(method, path, body);
    // An empty success arrives as null and is refused here, because a registration without a user
    // id is of no use.
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Expected a JSON object"));
    co_return RegisterResponse::fromJson(answer.toObject());
}

QCoro::Task<> SyncApi::deleteAccount() const
{
    const QByteArray method = "DELETE";
    const QString path = QStringLiteral("/api/account");
    // The decoded answer is ignored, yet a refused status or a non-empty body that is not JSON
    // still raises.
    co_await request(method, path);
}

} // namespace wavelorn
