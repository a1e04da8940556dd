#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace wavelorn {

// What the identity provider grants. An absent expiry counts as valid until a request is refused.
struct OidcTokens
{
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiry;

    friend bool operator==(const OidcTokens &, const OidcTokens &) = default;

    // Decodes a token endpoint's JSON body: "access_token" (required), "refresh_token" and
    // "expires_in" (optional); "id_token" is not kept. Raises FormatError on any other shape.
    static OidcTokens fromTokenResponse(const QByteArray &body, const Clock &clock);
};

} // namespace wavelorn
