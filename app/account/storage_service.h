#pragma once

#include "account/settings_state.h"
#include "account/user_state.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <memory>

namespace wavelorn {

// Persists the account store: the user record in secure storage, the settings in the
// preferences. Without a preferences store the settings are those of a first start and are not
// kept; without secure storage the user operations raise.
class StorageService
{
    Q_DECLARE_TR_FUNCTIONS(StorageService)

public:
    static const QString kUserKey;     // secure storage
    static const QString kCardsKey;    // secure storage, obsolete: only ever deleted
    static const QString kThemeModeKey; // preferences
    static const QString kSyncServerHostKey; // preferences, written but never read back

    StorageService(std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<Preferences> preferences,
                   QString serviceBaseUrl);

    const QString &serviceBaseUrl() const { return m_serviceBaseUrl; }
    // The settings of a first start.
    SettingsState defaultSettings() const;

    // Deletes the obsolete cards entry (ignoring failures), then reads the user: nothing stored
    // gives the empty user; a stored text that is not a user record raises FormatError.
    QCoro::Task<UserState> loadUser() const;
    QCoro::Task<> saveUser(UserState user) const;

    SettingsState loadSettings() const;
    void saveSettings(const SettingsState &settings) const;

private:
    SecureStorage &secureStorage() const;

    std::shared_ptr<SecureStorage> m_secureStorage;
    std::shared_ptr<Preferences> m_preferences;
    QString m_serviceBaseUrl;
};

} // namespace wavelorn
