#pragma once

#include "account/storage_service.h"
#include "account/vaultline_state.h"
#include "core/clock.h"
#include "core/notifier.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace wavelorn {

// The local account store: the one holder of the signed-in user, the tokens in memory and the
// listener's settings. Tokens enter only through sign-in and refresh and leave at sign-out.
class VaultlineNotifier : public Notifier<VaultlineState>
{
    Q_OBJECT
    Q_PROPERTY(wavelorn::VaultlineState state READ state NOTIFY stateChanged)

public:
    VaultlineNotifier(std::shared_ptr<StorageService> storage, std::shared_ptr<const Clock> clock,
                      QObject *parent = nullptr);

    // The state before hydration: empty user, settings of a first start, no tokens.
    static VaultlineState initialState(const StorageService &storage);

    // Loads the stored user (the empty user when that fails) and the settings, then publishes
    // them with hydrated set. Never raises. Tokens are not loaded here.
    QCoro::Task<> hydrate();

    // Clears signedOut. A refresh token or expiry of none keeps the one in the store.
    void setOidcTokens(const QString &accessToken, const std::optional<QDateTime> &expiry,
                       const std::optional<QString> &refreshToken);
    void clearOidcTokens();
    // Both save the user without waiting; a failed save is only logged.
    void setUser(const UserState &user);
    void clearUser();
    // Publishes only the first time.
    void setSignedOut();
    // Saves the settings at once; syncServerHost is again the built-in base URL.
    Q_INVOKABLE void setThemeMode(wavelorn::SettingsState::ThemeMode mode);

    // Against the injected clock: whether the access token in the store is still good. Not a
    // property: it changes with time, not with the state.
    Q_INVOKABLE bool isOidcAuthenticated() const;

    const StorageService &storage() const { return *m_storage; }

private:
    std::shared_ptr<StorageService> m_storage;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace wavelorn
