/*
 * Produces changed copies of the session record and decides whether its access token still counts.
 * copyWith starts from the present value and lets the apply helpers overlay what was given,
 * leaving the original untouched.
 */
#include "account/vaultline_state.h"

namespace wavelorn {

namespace {

// For fields that may themselves be none. With "A" stored, giving none keeps "A", giving "B"
// stores "B", and the clear flag gives none even together with "B".
template<typename T>
void apply(std::optional<T> &field, const std::optional<T> &given, bool clear)
{
    if (clear)
        field.reset();
    else if (given)
        field = given;
}

// For fields that hold a value at all times. The test is for presence, so a given false does
// replace true.
template<typename T>
void apply(T &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}

} // namespace

VaultlineState VaultlineState::copyWith(const Changes &changes) const
{
    VaultlineState next = *this;
    apply(next.user, changes.user);
    apply(next.settings, changes.settings);
    apply(next.hydrated, changes.hydrated);
    apply(next.accessToken, changes.accessToken, changes.clearAccessToken);
    apply(next.refreshToken, changes.refreshToken, changes.clearRefreshToken);
    apply(next.tokenExpiry, changes.tokenExpiry, changes.clearTokenExpiry);
    apply(next.signedOut, changes.signedOut);
    return next;
}

bool VaultlineState::isOidcAuthenticated(const QDateTime &now) const
{
    if (!accessToken)
        return false;
    if (!tokenExpiry)
        return true;
    // The comparison is strict: a token expiring at 12:00:00 is no longer good at 12:00:00.
    return *tokenExpiry > now;
}

} // namespace wavelorn
