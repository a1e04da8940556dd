#pragma once

#include "api/http_client.h"
#include "core/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace wavelorn {

using QueryMap = QMap<QString, QString>;

// Base of every service client: URLs with the "session" rule, default headers, GET and send with
// time limits, the status check and JSON list decoding.
class ApiBase
{
public:
    ApiBase(QString baseUrl, std::shared_ptr<HttpClient> client, std::optional<Duration> timeout = std::nullopt);
    virtual ~ApiBase() = default;

    const QString &baseUrl() const { return m_baseUrl; }
    HttpClient &client() const { return *m_client; }
    std::optional<Duration> timeout() const { return m_timeout; }
    const std::optional<QString> &bearerToken() const { return m_bearerToken; }
    void setBearerToken(std::optional<QString> token) { m_bearerToken = std::move(token); }

    // base URL + path. "session" is added only by a client without a bearer token; a query
    // replaces one written into the path, no query keeps it.
    QUrl uri(const QString &path, const std::optional<QueryMap> &query = std::nullopt,
             const std::optional<QString> &session = std::nullopt) const;
    HttpHeaders headers(const std::optional<HttpHeaders> &extra = std::nullopt) const;
    // One path segment from data (an id, a name): every reserved character encoded, so that it
    // cannot reach another path or add a query. Raises FormatError for "", "." and "..".
    static QString pathSegment(const QString &text);

    QCoro::Task<HttpResponse> get(QUrl url, std::optional<HttpHeaders> extra = std::nullopt) const;
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, std::optional<QString> body = std::nullopt,
                                   std::optional<Duration> timeout = std::nullopt) const;

    // Passes 200..299; raises HttpError "HTTP {status}" (or "HTTP {status}: {body}") otherwise.
    static void check(const HttpResponse &response, bool includeBody = false);

    // Checks the response, then decodes a JSON array of objects with fromJson, in order.
    template<typename FromJson>
    static auto decodeList(const HttpResponse &response, FromJson fromJson)
        -> QList<std::invoke_result_t<FromJson, const QJsonObject &>>
    {
        check(response);
        const QJsonArray array = parseArray(response.body);
        QList<std::invoke_result_t<FromJson, const QJsonObject &>> items;
        items.reserve(array.size());
        for (const QJsonValue &value : array) {
            if (!value.isObject())
                throw FormatError(QStringLiteral("Expected a JSON object in the list"));
            items.append(fromJson(value.toObject()));
        }
        return items;
    }

    // A request body: the object as compact JSON.
    static QString jsonBody(const QJsonObject &object);

    static QJsonArray parseArray(const QByteArray &body);
    static QJsonObject parseObject(const QByteArray &body);

private:
    QString m_baseUrl;
    std::shared_ptr<HttpClient> m_client;
    std::optional<Duration> m_timeout;
    std::optional<QString> m_bearerToken;
};

} // namespace wavelorn
