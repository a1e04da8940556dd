/*
 * Loads and saves two separate records: the user as JSON text in secure storage, through
 * coroutines, and the settings as plain preference values, directly. The service base URL given at
 * construction is the host in the loaded settings and the host that is saved.
 */
#include "account/storage_service.h"

#include "core/errors.h"

#include <QJsonDocument>

namespace wavelorn {

// These names address data already on the device; under a changed name, existing entries would no
// longer be found.
const QString StorageService::kUserKey = QStringLiteral("vaultline-user");
const QString StorageService::kCardsKey = QStringLiteral("vaultline-cards");
const QString StorageService::kThemeModeKey = QStringLiteral("themeMode");
const QString StorageService::kSyncServerHostKey = QStringLiteral("syncServerHost");

StorageService::StorageService(std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<Preferences> preferences,
                               QString serviceBaseUrl)
    : m_secureStorage(std::move(secureStorage)), m_preferences(std::move(preferences)),
      m_serviceBaseUrl(std::move(serviceBaseUrl))
{
}

SettingsState StorageService::defaultSettings() const
{
    return SettingsState{m_serviceBaseUrl, ThemeMode::System};
}

SecureStorage &StorageService::secureStorage() const
{
    if (!m_secureStorage)
        throw AppError(tr("Secure storage is not available"));
    return *m_secureStorage;
}

QCoro::Task<UserState> StorageService::loadUser() const
{
    SecureStorage &storage = secureStorage();
    // Keep the storage alive across the waits even if this service is dropped meanwhile.
    const std::shared_ptr<SecureStorage> keep = m_secureStorage;
    // Only the clean-up is guarded. A failure of the read below still reaches the caller, so it
    // cannot be mistaken for an empty user.
    try {
        co_await storage.remove(kCardsKey);
    } catch (...) {
        // An obsolete entry that cannot be deleted now is tried again at the next start.
    }
    const std::optional<QString> stored = co_await storage.read(kUserKey);
    if (!stored)
        co_return UserState();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    // The message carries the parser's description of the error, not the stored text.
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("stored user is not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw FormatError(QStringLiteral("stored user is not a JSON object"));
    co_return UserState::fromJson(document.object());
}

QCoro::Task<> StorageService::saveUser(UserState user) const
{
    SecureStorage &storage = secureStorage();
    // Keeps the storage alive through the write, as in loadUser().
    const std::shared_ptr<SecureStorage> keep = m_secureStorage;
    const QString json = QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact));
    co_await storage.write(kUserKey, json);
}

SettingsState StorageService::loadSettings() const
{
    SettingsState settings = defaultSettings();
    // A theme that was never saved becomes an empty name, which maps to System just like an
    // unknown one.
    if (m_preferences)
        settings.themeMode = SettingsState::themeModeFromName(m_preferences->string(kThemeModeKey).value_or(QString()));
    return settings;
}

void StorageService::saveSettings(const SettingsState &settings) const
{
    if (!m_preferences)
        return;
    // The host comes from the service itself; settings.syncServerHost is ignored, so a changed
    // value there is not saved.
    m_preferences->setValue(kSyncServerHostKey, m_serviceBaseUrl);
    m_preferences->setValue(kThemeModeKey, SettingsState::nameOf(settings.themeMode));
}

} // namespace wavelorn
