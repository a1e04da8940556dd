#pragma once

#include "account/settings_state.h"
#include "account/user_state.h"
#include "core/clock.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace wavelorn {

// The session record of the account store: the user, the settings and the tokens in memory.
// Immutable; every change is a new value. The tokens are deliberately not properties: nothing on
// a screen has any business reading them.
class VaultlineState
{
    Q_GADGET
    Q_PROPERTY(wavelorn::UserState user MEMBER user CONSTANT)
    Q_PROPERTY(wavelorn::SettingsState settings MEMBER settings CONSTANT)
    Q_PROPERTY(bool hydrated MEMBER hydrated CONSTANT)
    Q_PROPERTY(bool signedOut MEMBER signedOut CONSTANT)
    Q_PROPERTY(bool hasAccessToken READ hasAccessToken CONSTANT)
    Q_PROPERTY(QDateTime tokenExpiry READ tokenExpiryOrInvalid CONSTANT)
public:
    UserState user;
    SettingsState settings;
    bool hydrated = false;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    // Local time at which the access token expires; none: valid until a request is refused.
    std::optional<QDateTime> tokenExpiry;
    // Set by sign-out; holds silent sign-in back for the rest of the run.
    bool signedOut = false;

    // What a copy replaces; a field not given (or given as none) keeps its value. The clear
    // flags set their field to none and win over a given value.
    struct Changes
    {
        std::optional<UserState> user;
        std::optional<SettingsState> settings;
        std::optional<bool> hydrated;
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;
        std::optional<QDateTime> tokenExpiry;
        std::optional<bool> signedOut;
        bool clearAccessToken = false;
        bool clearRefreshToken = false;
        bool clearTokenExpiry = false;
    };
    VaultlineState copyWith(const Changes &changes) const;

    // Without an access token: false. With one and no expiry: true. Otherwise true exactly
    // while the expiry lies after now.
    bool isOidcAuthenticated(const QDateTime &now) const;
    bool isOidcAuthenticated(const Clock &clock) const { return isOidcAuthenticated(clock.now()); }

    bool hasAccessToken() const { return accessToken.has_value(); }
    QDateTime tokenExpiryOrInvalid() const { return tokenExpiry.value_or(QDateTime()); }

    friend bool operator==(const VaultlineState &, const VaultlineState &) = default;
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::VaultlineState)
