/*
 * Requests the configuration document, sending the app version and platform as headers, and passes
 * the response through check before its body is parsed.
 */
#include "config/config_api.h"

namespace wavelorn {

QCoro::Task<QJsonObject> ConfigApi::fetch(QString appVersion, QString platform) const
{
    const HttpHeaders extra{{"X-App-Version", appVersion.toUtf8()}, {"X-App-Platform", platform.toUtf8()}};
    const HttpResponse response = co_await get(uri(QStringLiteral("/api/config")), extra);
    check(response);
    co_return parsePayload(response.body);
}

QJsonObject ConfigApi::parsePayload(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An array also parses without an error, so the object test is needed as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatError(QStringLiteral("config payload is not an object"));
    return document.object();
}

} // namespace wavelorn
