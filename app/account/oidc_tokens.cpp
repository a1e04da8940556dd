/*
 * Turns a token endpoint's JSON answer into tokens, with the relative lifetime converted to a UTC
 * time by the given clock. A wrong type raises instead of being taken as absent.
 */
#include "account/oidc_tokens.h"

#include "core/errors.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace wavelorn {

OidcTokens OidcTokens::fromTokenResponse(const QByteArray &body, const Clock &clock)
{
    // The body holds secrets: failures never quote it.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatError(QStringLiteral("The token response is not a JSON object"));
    const QJsonObject object = document.object();

    const QJsonValue access = object.value(QLatin1String("access_token"));
    if (!access.isString() || access.toString().isEmpty())
        throw FormatError(QStringLiteral("The token response has no access_token"));

    OidcTokens tokens;
    tokens.accessToken = access.toString();

    // Absent and null both mean that no refresh token was granted; a number or an object raises.
    const QJsonValue refresh = object.value(QLatin1String("refresh_token"));
    if (refresh.isString())
        tokens.refreshToken = refresh.toString();
    else if (!refresh.isUndefined() && !refresh.isNull())
        throw FormatError(QStringLiteral("The token response's refresh_token is not a text"));

    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    if (expiresIn.isDouble()) {
        const double seconds = expiresIn.toDouble();
        // Bounded before the conversion: a wild number must not overflow.
        if (!(seconds >= 0 && seconds <= 1e10) || seconds != double(qint64(seconds)))
            throw FormatError(QStringLiteral("The token response's expires_in is not a whole number of seconds"));
        // With the clock at 1000 ms and 3600 seconds, the expiry is 3601000 ms. At the upper bound
        // the product is 1e13, far within 64 bits.
        tokens.expiry = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + qint64(seconds) * 1000, Qt::UTC);
    } else if (!expiresIn.isUndefined() && !expiresIn.isNull()) {
        // A lifetime sent as text, such as "3600", ends here; it is not converted.
        throw FormatError(QStringLiteral("The token response's expires_in is not a number"));
    }
    return tokens;
}

} // namespace wavelorn
